#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/table/table.h"
#include "desktop/report/xlsx_document.h"

namespace trelmor::report {

// The formats of a sheet's data cells. Numbers take `two_decimals` or `thousands` by their own
// value, date-times `datetime`, everything else `general`; null formats leave the default.
struct DataCellFormats {
  lxw_format* general = nullptr;
  lxw_format* two_decimals = nullptr;
  lxw_format* thousands = nullptr;
  lxw_format* datetime = nullptr;
  // Whether a missing value is written as an empty cell carrying the format of a number
  // (so that it keeps the sheet's borders) or not written at all.
  bool format_missing = false;
};

// Writes the rows of a table from `first_row` on, row by row (as a streaming workbook needs),
// its columns from A: numbers as numbers, texts as texts, date-times as dates, a missing
// value as an empty cell. Infinities, which a workbook cannot hold as numbers, become the
// texts "inf" and "-inf"; date-times outside the years 1900 to 9999 become ISO texts.
// Returns the longest text length among each column's cells (0 for a table without rows).
std::vector<size_t> write_table_rows(SheetWriter& writer, const Table& table, uint32_t first_row,
                                     const DataCellFormats& formats);

// Throws ReportError when the table's rows, from `first_row` on, or its columns do not fit
// in a worksheet (1,048,576 rows by 16,384 columns), naming the table.
void check_fits_in_sheet(const std::string& result_name, const Table& table, uint32_t first_row);

// A header cell: the column's name, or its number for a column named by one (a year).
// Returns its text length.
size_t write_column_name(SheetWriter& writer, uint32_t row, uint16_t col, const ColumnName& name,
                         lxw_format* format);

}  // namespace trelmor::report
