#pragma once

#include <ostream>

#include "desktop/analysis/analysis_run.h"
#include "desktop/cli/cli_arguments.h"
#include "desktop/workbench/workbench_session.h"

namespace trelmor::cli {

// The dashboard the window would show after this run, with the filter action of the
// arguments applied through the session as the window applies it, written
// to the --dashboard-json path. Returns an exit status of run_cli; on a failure a message
// went to `err`: kExitUsage for a filter value that no list offers (nothing is written),
// kExitRunFailure when a chart page or the side panel could not be built, kExitReadFailure
// when the file cannot be written.
int write_dashboard_json(const CliArguments& a, const analysis::AnalysisOutcome& outcome,
                         workbench::WorkbenchSession& session, std::ostream& err);

}  // namespace trelmor::cli
