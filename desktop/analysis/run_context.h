#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "common/table/table.h"
#include "desktop/analysis/analysis_request.h"
#include "desktop/analysis/results_storage.h"

namespace trelmor::analysis {

// Receives every log line of a run, in order, as the log pane shows it.
using LogSink = std::function<void(const std::string&)>;

// What one analysis run hands from step to step. The steps read the request, change the
// working table `df` as they are told to, store their result tables and write log lines.
struct RunContext {
  RunContext(Table& working_table, const AnalysisRequest& run_request, ResultsStorage& results,
             LogSink sink)
      : df(working_table), request(run_request), storage(results), log(std::move(sink)) {}

  Table& df;
  const AnalysisRequest& request;
  ResultsStorage& storage;
  LogSink log;

  double total_sales = 0;
  bool has_profit = false;
  // One row per product / category / second-category value; empty when the role is absent.
  Table prod_stats;
  Table cat_stats;
  Table cat2_stats;
  // The date column whose years the dynamics step wrote to "Год", for the seasonality step
  // to keep them rather than work them out again; empty when it wrote none.
  std::string years_written_from;

  const ColumnRoles& roles() const { return request.roles; }
  bool option(AnalysisOption option) const { return request.options.on(option); }
  bool calc_mode() const { return request.mode == CalcMode::Calc; }
};

}  // namespace trelmor::analysis
