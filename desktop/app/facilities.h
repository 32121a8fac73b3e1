#pragma once

#include "desktop/dashboard/model/dashboard_inputs.h"

namespace trelmor::desktop {

// The two optional facilities this build of the toolkit and of the dashboard offers, found
// once at start and fixed for the run.
dashboard::Facilities detect_facilities();

}  // namespace trelmor::desktop
