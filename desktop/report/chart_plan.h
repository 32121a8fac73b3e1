#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/table.h"
#include "desktop/report/chart_rule.h"

namespace trelmor::report {

// One series of a chart: a table column over a run of rows (table rows, from 0), with the
// category column over the same rows as its categories.
struct SeriesPlan {
  size_t value_column;
  size_t first_row;
  size_t last_row;
  // The cell naming the series: the value column's header when absent, otherwise the key
  // cell (first column) of that row, as for a forecast's category.
  std::optional<size_t> name_row;
};

// A chart of a result table, in the table's own terms; the sheet writer turns rows and
// columns into cell ranges.
struct ChartPlan {
  ChartKind kind;
  std::string title;
  size_t category_column;
  std::vector<SeriesPlan> series;
  // How date categories read on the axis; empty keeps the cells' format.
  std::string category_format;
  // How the value axis reads: sales and counts in whole thousands-separated numbers.
  std::string value_format;
};

// The charts drawn beside a result table, in placing order (left to right): none for a
// table kind that has no chart, for a table without the expected columns, or for one that
// the charting rule turns down.
std::vector<ChartPlan> plan_charts(std::string_view result_name, const Table& table);

}  // namespace trelmor::report
