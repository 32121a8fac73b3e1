#pragma once

#include "desktop/analysis/analysis_request.h"

namespace trelmor::desktop {

class TrelmorApp;

// The engine's request as the settings tab shows it now: the pickers' texts (empty when
// nothing is chosen), the sales-measure mode and the ticked options. The one place that
// maps widgets to request fields.
analysis::AnalysisRequest analysis_request_from_settings(const TrelmorApp& app);

}  // namespace trelmor::desktop
