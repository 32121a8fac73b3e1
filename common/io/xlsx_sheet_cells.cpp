/*
 * Turns the raw text of a sheet cell into a typed value for the value sink. cell() picks the
 * reading by cell type, and the reader it picks either adds one value or throws a ReadError that
 * names the cell. Error cells, and number or date cells with empty text, add nothing.
 */
#include "common/io/detail/xlsx_sheet_cells.h"

#include "common/io/detail/xlsx_sheet.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"
#include "common/text/number_parse.h"

namespace trelmor {

void SheetCellWriter::fail_at(const SheetCell& cell, const std::string& reason) const {
  throw ReadError(source_name_ + ": sheet cell " + column_letters(cell.column) +
                  std::to_string(cell.row) + ": " + reason);
}

void SheetCellWriter::add_number(const SheetCell& cell) {
  const auto number = parse_number(cell.text);
  if (!number) fail_at(cell, "the value " + quote_excerpt(cell.text) + " is not a number");
  // A style past the end of date_styles counts as no date style, so style 0 also works in a
  // workbook without styles.
  const bool date_style =
      cell.style < lookups_.date_styles.size() && lookups_.date_styles[cell.style];
  if (date_style) {
    // A serial that does not convert falls through and is added as a plain number.
    if (const auto moment = excel_serial_to_datetime(number->value, lookups_.date_system))
      return values_.add_datetime(cell.column, *moment);
  }
  if (number->is_whole)
    values_.add_whole(cell.column, number->whole);
  else
    values_.add_fraction(cell.column, number->value);
}

void SheetCellWriter::add_shared_string(const SheetCell& cell) {
  uint64_t index = 0;
  // parse_index takes at most 12 digits, so this huge limit is never the reason for a failure
  // here; an index past the table gets its own message below.
  if (!parse_index(cell.text, UINT64_MAX / 16, index))
    fail_at(cell, "shared string index " + quote_excerpt(cell.text) + " is not a number");
  if (index >= lookups_.strings.size())
    fail_at(cell, "shared string " + std::to_string(index) + " does not exist");
  values_.add_shared_text(cell.column, static_cast<uint32_t>(index));
}

void SheetCellWriter::add_bool(const SheetCell& cell) {
  if (cell.text == "1" || cell.text == "true")
    values_.add_bool(cell.column, true);
  else if (cell.text == "0" || cell.text == "false")
    values_.add_bool(cell.column, false);
  else
    fail_at(cell, "the value " + quote_excerpt(cell.text) + " is not a true/false value");
}

void SheetCellWriter::add_iso_date(const SheetCell& cell) {
  // A time of day alone has no date to build a datetime from, so it is kept as text.
  if (const auto moment = parse_iso_datetime(cell.text))
    values_.add_datetime(cell.column, *moment);
  else if (is_iso_time_of_day(cell.text))
    values_.add_text(cell.column, cell.text);
  else
    fail_at(cell, "the value " + quote_excerpt(cell.text) + " is not an ISO date");
}

void SheetCellWriter::add_escaped_text(const SheetCell& cell) {
  // Without "_x" there is nothing to decode and no copy is made. Otherwise scratch_ is reused from
  // cell to cell, so the view passed on holds only until the next such cell.
  if (cell.text.find("_x") == std::string_view::npos)
    return values_.add_text(cell.column, cell.text);
  scratch_.assign(cell.text);
  decode_xml_string_escapes(scratch_);
  values_.add_text(cell.column, scratch_);
}

void SheetCellWriter::cell(const SheetCell& cell) {
  switch (cell.type) {
    case CellType::Number:
      if (cell.text.empty()) break;
      if (numbers_as_text_)
        values_.add_number_text(cell.column, cell.row, cell.style, cell.text);
      else
        add_number(cell);
      break;
    case CellType::SharedString: add_shared_string(cell); break;
    case CellType::InlineString:
    case CellType::FormulaString: add_escaped_text(cell); break;
    case CellType::Bool: add_bool(cell); break;
    case CellType::Date:
      if (!cell.text.empty()) add_iso_date(cell);
      break;
    case CellType::Error: break;
  }
}

}  // namespace trelmor
