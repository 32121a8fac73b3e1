#pragma once

#include <optional>
#include <string>
#include <variant>

#include "common/table/table.h"
#include "desktop/analysis/analysis_request.h"
#include "desktop/analysis/results_storage.h"
#include "desktop/analysis/run_context.h"
#include "desktop/analysis/statistics_tables.h"

namespace trelmor::analysis {

// A run refused before it starts; nothing was changed. The GUI shows a warning box.
struct ValidationRefusal {
  std::string title;
  std::string text;
};

// What a run leaves behind, for the export, the dashboard and the side panel.
struct AnalysisOutcome {
  ResultsStorage storage;
  StatisticsTables statistics;
  ColumnRoles roles;
  // True when the run reached its closing step (export enabled, dashboard to be built).
  bool completed = false;
  // Set when a failure outside the guarded steps ended the run early; what was stored
  // before it stays in `storage`.
  std::string failure;
};

using RunResult = std::variant<ValidationRefusal, AnalysisOutcome>;

// The checks a run makes before it changes anything: a working table and the measure
// columns of the mode. The desktop asks first, to clear its log pane only for a run that
// will start.
std::optional<ValidationRefusal> validate_request(const Table* df, const AnalysisRequest& request);

// One analysis run over the working table (absent: nullptr), which it changes in place:
// derived columns, converted date column, calendar columns, forecast trimming.
RunResult run_analysis(Table* df, const AnalysisRequest& request, const LogSink& log);

}  // namespace trelmor::analysis
