/*
 * Checks the text of the cell ranges that charts refer to, built from a sheet name and zero-based
 * columns and rows.
 */
#include "desktop/report/sheet_charts.h"

#include <gtest/gtest.h>

namespace trelmor::report {
namespace {

TEST(SheetCharts, ColumnRangesAreAbsoluteAndQuoteTheSheet) {
  struct Case {
    std::string sheet;
    uint16_t col;
    uint32_t first_row, last_row;
    std::string range;
  };
  // Rows 3 to 9 become $4 to $10, and column 26 follows Z as AA.
  const Case cases[] = {
      {"Динамика_по_месяцам", 1, 3, 9, "='Динамика_по_месяцам'!$B$4:$B$10"},
      {"Итоги 2024", 0, 3, 3, "='Итоги 2024'!$A$4:$A$4"},
      {"Anna's", 26, 0, 1048575, "='Anna''s'!$AA$1:$AA$1048576"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(column_range(c.sheet, c.col, c.first_row, c.last_row), c.range) << c.sheet;
}

}  // namespace
}  // namespace trelmor::report
