/*
 * Follows the XML events of a worksheet and puts together one cell at a time. Flags record which
 * elements are open, and target_ points to the buffer that receives text, or is null while text is
 * dropped. start_cell() resets the cell's state and reads its attributes, on_text() gathers its
 * text, and deliver_cell() passes the result to the sink. Row and column positions carry over, for
 * rows and cells that do not state their own.
 */
#include "common/io/detail/xlsx_sheet_handler.h"

#include "common/io/detail/xlsx_limits.h"
#include "common/io/detail/xlsx_sheet.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

bool parse_cell_type(std::string_view t, CellType& out) {
  if (t == "n")
    out = CellType::Number;
  else if (t == "s")
    out = CellType::SharedString;
  else if (t == "inlineStr")
    out = CellType::InlineString;
  else if (t == "str")
    out = CellType::FormulaString;
  else if (t == "b")
    out = CellType::Bool;
  else if (t == "e")
    out = CellType::Error;
  else if (t == "d")
    out = CellType::Date;
  else
    return false;
  return true;
}

std::optional<std::string_view> given(const char* value) {
  return value ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

void SheetHandler::on_start(std::string_view name, const char** attributes) {
  if (name == "c") {
    // A cell outside a row is ignored whole: in_cell_ is not set, so its value and its end tag
    // have no effect either.
    if (!in_row_) return;
    CellAttributes cell;
    // Cells are the bulk of a sheet: their one-letter attributes are matched directly.
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      if (a[0][0] == '\0' || a[0][1] != '\0') continue;
      switch (a[0][0]) {
        case 'r': cell.r = a[1]; break;
        case 't': cell.t = a[1]; break;
        case 's': cell.s = a[1]; break;
        default: break;
      }
    }
    start_cell(cell);
  } else if (name == "v") {
    if (in_cell_) {
      target_ = &value_;
      has_value_ = true;
    }
  } else if (name == "row") {
    if (in_sheet_data_) start_row(given(xml_attribute(attributes, "r")));
  } else if (name == "is") {
    if (in_cell_) in_inline_ = has_inline_ = true;
  } else if (name == "t") {
    // Each t of a rich text appends to the same buffer, so its runs join up. Text inside rPh is a
    // phonetic guide, not cell content, and is left out.
    if (in_inline_ && phonetic_depth_ == 0) target_ = &inline_text_;
  } else if (name == "rPh") {
    if (in_inline_) ++phonetic_depth_;
  } else if (name == "sheetData") {
    in_sheet_data_ = true;
  } else if (name == "dimension") {
    expect_rows(given(xml_attribute(attributes, "ref")));
  }
}

void SheetHandler::expect_rows(std::optional<std::string_view> ref) {
  // "A1:J1000001", or one cell; a reference that does not read is no hint at all.
  if (!ref || in_sheet_data_) return;
  // For "A1:J1000001" the part after the colon is read and the sink hears of 1000001 rows; for
  // "B7" alone it hears of 7.
  const size_t colon = ref->find(':');
  uint32_t column = 0;
  uint32_t row = 0;
  if (parse_cell_reference(colon == std::string_view::npos ? *ref : ref->substr(colon + 1), column,
                           row))
    sink_.expect_rows(row);
}

void SheetHandler::on_end(std::string_view name) {
  if (name == "v" || name == "t") {
    target_ = nullptr;
  } else if (name == "c") {
    if (in_cell_) finish_cell();
  } else if (name == "row") {
    if (in_row_) sink_.end_row();
    in_row_ = false;
  } else if (name == "is") {
    in_inline_ = false;
  } else if (name == "rPh") {
    if (phonetic_depth_ > 0) --phonetic_depth_;
  } else if (name == "sheetData") {
    in_sheet_data_ = false;
  }
}

void SheetHandler::on_text(std::string_view text) {
  if (target_) target_->append(text);
}

void SheetHandler::fail_at_cell(const std::string& reason) const {
  throw ReadError(source_name_ + ": sheet cell " + column_letters(column_) +
                  std::to_string(cell_row_) + ": " + reason);
}

void SheetHandler::start_row(std::optional<std::string_view> r) {
  if (r) {
    uint64_t row = 0;
    // The limit of parse_index is exclusive, hence the + 1; it lets 0 through, which is refused
    // separately.
    if (!parse_index(*r, uint64_t{kSheetRowLimit} + 1, row) || row == 0)
      throw ReadError(source_name_ + ": sheet row " + quote_excerpt(*r) +
                      " is not a row number from 1 to " + std::to_string(kSheetRowLimit));
    row_ = static_cast<uint32_t>(row);
  } else {
    // A row without a number follows the one before it: after row 5 comes row 6. Checking before
    // the increment keeps row_ within the limit.
    if (row_ >= kSheetRowLimit)
      throw ReadError(source_name_ + ": sheet rows go beyond the last row " +
                      std::to_string(kSheetRowLimit));
    ++row_;
  }
  in_row_ = true;
  next_column_ = 0;
}

void SheetHandler::start_cell(const CellAttributes& cell) {
  in_cell_ = true;
  has_value_ = has_inline_ = false;
  value_.clear();
  inline_text_.clear();
  type_ = CellType::Number;
  style_ = 0;
  cell_row_ = row_;
  // r_read marks a reference the shortcut has already parsed and range-checked, with the column
  // counted from 0 and the row from 1.
  if (cell.r_read) {
    column_ = cell.r_column;
    cell_row_ = cell.r_row;
  } else if (cell.r) {
    if (!parse_cell_reference(*cell.r, column_, cell_row_))
      throw ReadError(source_name_ + ": sheet cell reference " + quote_excerpt(*cell.r) +
                      " is not a cell from A1 to XFD1048576");
  } else {
    if (next_column_ >= kSheetColumnLimit)
      throw ReadError(source_name_ + ": sheet row " + std::to_string(row_) +
                      " goes beyond the last column XFD");
    column_ = next_column_;
  }
  // A next cell without a reference goes one to the right: after C3, where column_ is 2, it lands
  // in column 3, which is D.
  next_column_ = column_ + 1;
  // Type and style are read after the position, because fail_at_cell() names the cell by column_
  // and cell_row_.
  if (cell.t && !parse_cell_type(*cell.t, type_))
    fail_at_cell("unknown cell type " + quote_excerpt(*cell.t));
  if (cell.s) {
    uint64_t style = 0;
    if (!parse_index(*cell.s, UINT32_MAX, style))
      fail_at_cell("style " + quote_excerpt(*cell.s) + " is not a number");
    // Index 0 is the default format, also in a workbook without styles.
    if (style >= lookups_.date_styles.size() && style != 0)
      fail_at_cell("style " + std::to_string(style) + " does not exist");
    style_ = static_cast<uint32_t>(style);
  }
}

void SheetHandler::finish_cell() { deliver_cell(has_value_, has_inline_, value_, inline_text_); }

// Shared by both paths: finish_cell() passes the gathered buffers, the shortcut passes views into
// the bytes it scans. Either way start_cell() must have run first, as type, style and position
// come from the members.
void SheetHandler::deliver_cell(bool has_value, bool has_inline, std::string_view value,
                                std::string_view inline_text) {
  // Cleared before the early return below, so that a skipped cell also leaves the handler ready
  // for the next one.
  in_cell_ = in_inline_ = false;
  phonetic_depth_ = 0;
  target_ = nullptr;
  // An inline string may come in is or in v, and is wins when both are there. For other types only
  // v counts, so a number cell with just an is adds nothing.
  const bool present = type_ == CellType::InlineString ? has_inline || has_value : has_value;
  // A formula without a cached value, an empty cell that only carries a style, an error.
  if (!present || type_ == CellType::Error) return;
  const std::string_view text = type_ == CellType::InlineString && has_inline ? inline_text : value;
  sink_.cell(SheetCell{column_, cell_row_, style_, type_, text});
}

}  // namespace trelmor
