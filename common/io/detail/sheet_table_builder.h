#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates/datetime.h"
#include "common/table/table.h"
#include "common/table/text_dictionary.h"

namespace trelmor {

// Collects the cells of one worksheet, row by row, and types its columns; shared by the
// workbook readers.
// - The first row holding a value is the header; later rows without a value are skipped.
// - Header cells name the columns: a text by itself, a number by ColumnName::numeric, a
//   date-time by its ISO text, true/false as "TRUE"/"FALSE"; absent, empty and duplicate
//   names are made unique by make_unique_column_names.
// - In table rows a text that is a missing marker is missing, like every cell not given.
// - The table is as wide as the rightmost column holding a value in any row.
// - A column is int64, float64, bool, datetime or text when all its present cells are of
//   that kind (whole and fractional numbers together make float64), mixed otherwise, and
//   float64 all missing when it has no present cell.
// Cells may come in any column order; a cell given twice in a row keeps the later value.
// The letters of a 0-based column index in cell names: 0 -> "A", 16383 -> "XFD".
std::string column_letters(uint32_t column);

class SheetTableBuilder {
 public:
  // `source_name` names the file in messages; a table of more than `max_cells` cells
  // (rows x columns, the header row not counted) is refused with a ReadError.
  SheetTableBuilder(std::string source_name, uint64_t max_cells);

  void add_whole(uint32_t column, int64_t value);
  void add_fraction(uint32_t column, double value);
  void add_bool(uint32_t column, bool value);
  void add_text(uint32_t column, std::string_view text);
  // A text the workbook keeps in its shared list under `index`: looked up in the column's
  // dictionary only the first time the column meets it.
  void add_shared_text(uint32_t column, uint32_t index, std::string_view text);
  void add_datetime(uint32_t column, DateTime value);
  void end_row();
  // The sheet says it ends at row `last_row`: a column that has many rows makes room for that
  // many at once, as far as the cell limit allows, instead of growing step by step.
  void expect_rows(uint32_t last_row);

  // The table; a sheet without any value is a ReadError.
  Table finish();

 private:
  // Bit flags, so that the kinds seen in a column can be or-ed together.
  enum Kind : uint8_t { kMissing = 0, kWhole = 1, kFraction = 2, kBool = 4, kText = 8, kDate = 16 };

  struct PendingColumn {
    std::vector<uint8_t> kinds;
    std::vector<int64_t> payload;  // whole, date micros, bool, text code, or double bits
    std::shared_ptr<TextDictionary> dictionary;
    // By shared string index: its code + 1, kSharedMissing for a missing marker, 0 unknown.
    std::vector<uint32_t> shared_codes;
  };
  static constexpr uint32_t kSharedMissing = UINT32_MAX;

  bool taking_header();
  void set_header(uint32_t column, ColumnName name);
  void put(uint32_t column, Kind kind, int64_t payload);
  void make_room_for_row(PendingColumn& column);
  uint32_t text_code(uint32_t column, std::string_view text);
  Column build_column(PendingColumn& pending) const;

  std::string source_name_;
  uint64_t max_cells_;
  std::vector<std::optional<ColumnName>> header_;
  bool header_done_ = false;
  bool row_is_header_ = false;
  bool row_has_value_ = false;
  size_t rows_ = 0;
  size_t width_ = 0;
  uint64_t expected_rows_ = 0;
  uint64_t planned_columns_ = 0;  // columns given room for expected_rows_ at once
  uint64_t shared_cells_ = 0;     // table cells given as shared strings
  uint64_t shared_entries_ = 0;   // the size of every column's shared_codes together
  std::vector<PendingColumn> columns_;
};

}  // namespace trelmor
