#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/dates/datetime.h"
#include "common/table/table.h"

namespace trelmor::dashboard_tests {

inline Column texts(std::vector<std::optional<std::string>> values) {
  return Column::texts(values);
}
inline Column numbers(std::vector<double> values) { return Column::float64s(std::move(values)); }
// Dates as "YYYY-MM-DD" or "YYYY-MM-DD HH:MM"; "" is a missing date.
Column dates(const std::vector<std::string>& values);
DateTime at(const std::string& text);

// A statistics table: the key column and "Суммарные_Продажи".
Table stats_table(const std::string& key, std::vector<std::optional<std::string>> keys,
                  std::vector<double> totals);

}  // namespace trelmor::dashboard_tests
