/*
 * Runs an analysis on a table taken by value and keeps the changed table, log lines and result
 * together, so that a test can assert on all three after the run.
 */
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "desktop/analysis/analysis_run.h"

namespace trelmor::analysis::test_support {

// One run with its log lines collected.
struct LoggedRun {
  Table df;  // the working table after the run
  std::vector<std::string> log;
  RunResult result;

  // Throws std::bad_variant_access if the run was refused, and so do table and has, which read
  // through it.
  const AnalysisOutcome& outcome() const { return std::get<AnalysisOutcome>(result); }
  const Table& table(const std::string& name) const { return outcome().storage.get(name); }
  bool has(const std::string& name) const { return outcome().storage.contains(name); }
};

inline LoggedRun run_logged(Table df, const AnalysisRequest& request) {
  LoggedRun run{std::move(df), {}, ValidationRefusal{}};
  run.result =
      run_analysis(&run.df, request, [&](const std::string& line) { run.log.push_back(line); });
  return run;
}

}  // namespace trelmor::analysis::test_support
