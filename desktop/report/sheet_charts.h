#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/report/chart_plan.h"
#include "desktop/report/xlsx_document.h"

namespace trelmor::report {

// Where a table sits in its sheet: the rows of its title, header and first data row, and its
// number of columns (from A).
struct TablePlacement {
  uint32_t title_row;
  uint32_t header_row;
  uint32_t first_data_row;
  size_t columns;
};

// The last row and column that the charts of a sheet cover.
struct ChartArea {
  uint32_t last_row;
  uint16_t last_col;
};

// Inserts the planned charts beside their table: side by side, the first one empty column
// right of the table's last column, at its title row. Returns the cells they cover, or
// nothing without a chart.
std::optional<ChartArea> insert_charts(XlsxDocument& document, SheetWriter& sheet,
                                       const std::vector<ChartPlan>& plans,
                                       const TablePlacement& table);

// "='sheet'!$B$4:$B$10": an absolute range of one column in a sheet, as chart series refer to
// it (a quote inside the name is doubled).
std::string column_range(std::string_view sheet, uint16_t col, uint32_t first_row,
                         uint32_t last_row);

}  // namespace trelmor::report
