#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/io/detail/excel_dates.h"
#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/xlsx_parts.h"
#include "common/io/detail/xlsx_zip.h"

namespace trelmor {

// What the cells of a worksheet refer to.
struct SheetLookups {
  const SharedStrings& strings;
  const std::vector<uint8_t>& date_styles;  // by cell format index
  ExcelDateSystem date_system;
};

// Streams the cells of a worksheet part into the builder, row by row.
// Throws ReadError naming the cell for values the workbook cannot hold.
void read_sheet_cells(ZipArchive& archive, const std::string& part, const SheetLookups& lookups,
                      SheetTableBuilder& builder);

// "A1" -> column 0, row 1. Columns A..XFD, rows 1..1048576; false when out of range.
bool parse_cell_reference(std::string_view text, uint32_t& column, uint32_t& row);

}  // namespace trelmor
