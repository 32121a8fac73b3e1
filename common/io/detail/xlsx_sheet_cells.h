#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/io/detail/excel_dates.h"
#include "common/io/detail/sheet_table_builder.h"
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
};

// Interprets cells (shared string indices, numbers, dates, booleans) into the builder.
// Throws ReadError naming the cell for values the workbook cannot hold.
class SheetCellWriter : public SheetCellSink {
 public:
  SheetCellWriter(std::string source_name, const SheetLookups& lookups, SheetTableBuilder& builder)
      : source_name_(std::move(source_name)), lookups_(lookups), builder_(builder) {}

  void cell(const SheetCell& cell) override;
  void end_row() override { builder_.end_row(); }

 private:
  [[noreturn]] void fail_at(const SheetCell& cell, const std::string& reason) const;
  void add_number(const SheetCell& cell);
  void add_shared_string(const SheetCell& cell);
  void add_bool(const SheetCell& cell);
  void add_iso_date(const SheetCell& cell);
  void add_escaped_text(const SheetCell& cell);

  std::string source_name_;
  const SheetLookups& lookups_;
  SheetTableBuilder& builder_;
  std::string scratch_;
};

// Cells and row ends packed into a byte string, to be handed between threads in batches.
class SheetCellBatch {
 public:
  void add_cell(const SheetCell& cell);
  void add_end_row();
  size_t bytes() const { return records_.size(); }
  void clear() { records_.clear(); }
  // Replays the records, in order, into the sink.
  void replay(SheetCellSink& sink) const;

 private:
  std::string records_;
};

// Runs `produce` on a thread of its own and replays the cells it gives its sink into
// `consumer` on the calling thread, in batches of about `batch_bytes`, so that the two work
// at once. Everything `produce` delivered before it failed reaches `consumer` first, then its
// exception is rethrown here; if `consumer` throws, `produce` is stopped and joined.
void relay_sheet_cells(size_t batch_bytes, const std::function<void(SheetCellSink&)>& produce,
                       SheetCellSink& consumer);

}  // namespace trelmor
