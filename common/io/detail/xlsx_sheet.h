#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/io/detail/excel_dates.h"
#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/xlsx_parts.h"
#include "common/io/detail/xlsx_sheet_cells.h"
#include "common/io/detail/xlsx_zip.h"

namespace trelmor {

inline constexpr uint32_t kSheetColumnLimit = 16384;  // XFD
inline constexpr uint32_t kSheetRowLimit = 1048576;

// The table of a worksheet part. Throws ReadError naming the cell for values the workbook
// cannot hold.
Table read_sheet_table(ZipArchive& archive, const std::string& part, const SheetLookups& lookups);

// An index written in at most 12 digits and nothing else, below `limit`: false otherwise.
bool parse_index(std::string_view text, uint64_t limit, uint64_t& out);

// "A1" -> column 0, row 1. Columns A..XFD, rows 1..1048576; false when out of range.
bool parse_cell_reference(std::string_view text, uint32_t& column, uint32_t& row);

}  // namespace trelmor
