/*
 * Turns short literal lists into typed columns and tables for the dashboard tests. Date text goes
 * through at, which throws on anything it can't parse, so a mistyped date stops the test instead
 * of passing as a missing one.
 */
#include "tests/dashboard/table_builders.h"

#include <stdexcept>

#include "common/dates/date_parse.h"

namespace trelmor::dashboard_tests {

DateTime at(const std::string& text) {
  const auto t = parse_datetime_text(text);
  if (!t) throw std::invalid_argument("not a date: " + text);
  return *t;
}

Column dates(const std::vector<std::string>& values) {
  std::vector<int64_t> micros;
  std::vector<uint8_t> missing;
  for (const std::string& v : values) {
    // The 0 only fills the slot of a missing date; the flag pushed next marks it, keeping both
    // vectors one entry per row.
    micros.push_back(v.empty() ? 0 : at(v).micros);
    missing.push_back(v.empty() ? 1 : 0);
  }
  return Column::datetimes(std::move(micros), std::move(missing));
}

Table stats_table(const std::string& key, std::vector<std::optional<std::string>> keys,
                  std::vector<double> totals) {
  Table t;
  t.set_column(key, texts(std::move(keys)));
  t.set_column("Суммарные_Продажи", numbers(std::move(totals)));
  return t;
}

}  // namespace trelmor::dashboard_tests
