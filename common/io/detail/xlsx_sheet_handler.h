#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/io/detail/xlsx_sheet_cells.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/detail/xml_fast_scan.h"

namespace trelmor {

// The XML side of the sheet reader: rows, cell references, types and styles are checked here,
// values are only collected and go to the sink as text. As a shortcut for the quick scanner
// it reads the usual run of cells and row turns straight from the bytes.
class SheetHandler : public XmlHandler, public XmlShortcut {
 public:
  SheetHandler(std::string source_name, const SheetLookups& lookups, SheetCellSink& sink)
      : source_name_(std::move(source_name)), lookups_(lookups), sink_(sink) {}

  void on_start(std::string_view name, const char** attributes) override;
  void on_end(std::string_view name) override;
  void on_text(std::string_view text) override;

  size_t take(std::string_view bytes, std::string_view open) override;

 private:
  // The attributes of a cell's start tag that matter, when given.
  struct CellAttributes {
    std::optional<std::string_view> r, t, s;
    // `r` already read as a cell in range, when the shortcut could.
    bool r_read = false;
    uint32_t r_column = 0;
    uint32_t r_row = 0;
  };

  [[noreturn]] void fail_at_cell(const std::string& reason) const;
  void expect_rows(std::optional<std::string_view> ref);
  void start_row(std::optional<std::string_view> r);
  void start_cell(const CellAttributes& attributes);
  void finish_cell();
  // Ends the current cell, its value and inline text given.
  void deliver_cell(bool has_value, bool has_inline, std::string_view value,
                    std::string_view inline_text);

  // The shortcut's pieces: each reads one whole item at `at` and returns the position after
  // it, or 0 having changed nothing.
  bool ready_for_cells() const;
  size_t take_cell(std::string_view bytes, size_t at);
  // The start tag `<c r="B2" s="1" t="s">` in this order, each attribute optional, one space
  // apart; 0 for any other form.
  size_t take_usual_cell_tag(std::string_view bytes, size_t at, CellAttributes& cell,
                             bool& empty_element) const;
  size_t take_row_turn(std::string_view bytes, size_t at);

  std::string source_name_;
  const SheetLookups& lookups_;
  SheetCellSink& sink_;

  bool in_sheet_data_ = false;
  bool in_row_ = false;
  bool in_cell_ = false;
  bool in_inline_ = false;
  int phonetic_depth_ = 0;
  uint32_t row_ = 0;  // 1-based sheet row of the current row element
  uint32_t next_column_ = 0;

  // The current cell.
  uint32_t column_ = 0;
  uint32_t cell_row_ = 0;
  CellType type_ = CellType::Number;
  uint32_t style_ = 0;
  bool has_value_ = false;
  bool has_inline_ = false;
  std::string value_;
  std::string inline_text_;
  std::string* target_ = nullptr;  // where character data goes, if anywhere
};

}  // namespace trelmor
