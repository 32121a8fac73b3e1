#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/io/detail/excel_dates.h"
#include "common/io/detail/sheet_values.h"
#include "common/io/detail/xlsx_parts.h"

namespace trelmor {

// What the cells of a worksheet refer to.
struct SheetLookups {
  const SharedStrings& strings;
  const std::vector<uint8_t>& date_styles;  // by cell format index
  ExcelDateSystem date_system;
};

enum class CellType : uint8_t {
  Number,
  SharedString,
  InlineString,
  FormulaString,
  Bool,
  Error,
  Date
};

// One cell as the worksheet XML gives it, before its value is interpreted.
struct SheetCell {
  uint32_t column = 0;  // 0-based
  uint32_t row = 0;     // 1-based sheet row, for messages
  uint32_t style = 0;   // cell format index, already checked against the styles
  CellType type = CellType::Number;
  // The value text (inline strings: the string's text, phonetic runs left out).
  std::string_view text;
};

// Where the XML side of the sheet reader delivers cells and row ends, in sheet order.
class SheetCellSink {
 public:
  virtual ~SheetCellSink() = default;
  virtual void cell(const SheetCell& cell) = 0;
  virtual void end_row() = 0;
  // The sheet's own word on its last row, before any cell: a hint only.
  virtual void expect_rows(uint32_t /*last_row*/) {}
};

// Interprets cells (shared string indices, numbers, dates, booleans) into values.
// Throws ReadError naming the cell for values the workbook cannot hold.
class SheetCellWriter : public SheetCellSink {
 public:
  // With `numbers_as_text`, number cells go on as add_number_text, for a writer on the
  // receiving side to read.
  SheetCellWriter(std::string source_name, const SheetLookups& lookups, SheetValueSink& values,
                  bool numbers_as_text = false)
      : source_name_(std::move(source_name)),
        lookups_(lookups),
        values_(values),
        numbers_as_text_(numbers_as_text) {}

  void cell(const SheetCell& cell) override;
  void end_row() override { values_.end_row(); }
  void expect_rows(uint32_t last_row) override { values_.expect_rows(last_row); }

 private:
  [[noreturn]] void fail_at(const SheetCell& cell, const std::string& reason) const;
  void add_number(const SheetCell& cell);
  void add_shared_string(const SheetCell& cell);
  void add_bool(const SheetCell& cell);
  void add_iso_date(const SheetCell& cell);
  void add_escaped_text(const SheetCell& cell);

  std::string source_name_;
  const SheetLookups& lookups_;
  SheetValueSink& values_;
  bool numbers_as_text_;
  std::string scratch_;
};

}  // namespace trelmor
