#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/analysis/analysis_request.h"
#include "tests/analysis/column_values.h"
#include "tests/analysis/run_helpers.h"

namespace trelmor::analysis::test_support {

// A request with every option off except the given ones, so that a run shows one step's
// tables and log lines alone.
inline AnalysisRequest request_with_options(std::initializer_list<AnalysisOption> options,
                                            CalcMode mode) {
  AnalysisRequest r;
  r.mode = mode;
  for (const auto& info : analysis_option_table()) r.options.set(info.option, false);
  for (AnalysisOption option : options) r.options.set(option, true);
  return r;
}

// The log lines from `first` (inclusive) up to the run's closing line (exclusive); empty
// when `first` was not logged.
inline std::vector<std::string> lines_from(const std::vector<std::string>& log,
                                           const std::string& first) {
  const auto begin = std::find(log.begin(), log.end(), first);
  const auto end =
      std::find(begin, log.end(), "✅ Анализ завершён! Все данные готовы для экспорта.");
  return {begin, end};
}

// The log lines that start with the given prefix.
inline std::vector<std::string> lines_starting(const std::vector<std::string>& log,
                                               const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& line : log)
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
  return out;
}

// The stored result-table names among `names`, in storage order.
inline std::vector<std::string> stored_among(const LoggedRun& run,
                                             std::initializer_list<const char*> names) {
  std::vector<std::string> out;
  for (const auto& stored : run.outcome().storage.names())
    if (std::find(names.begin(), names.end(), stored) != names.end()) out.push_back(stored);
  return out;
}

// A sum-mode table: the dates as texts in "Дата" (missing where absent), the sales in "Сумма".
inline Table dated_sales(const std::vector<std::optional<std::string>>& dates,
                         std::vector<double> sales) {
  Table t;
  t.set_column("Дата", Column::texts(dates));
  t.set_column("Сумма", Column::float64s(std::move(sales)));
  return t;
}

}  // namespace trelmor::analysis::test_support
