#include "common/io/detail/xlsx_sheet_cells.h"

#include <cstring>

#include "common/io/detail/xlsx_sheet.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"
#include "common/text/number_parse.h"

namespace trelmor {

namespace {

// The fixed part of a packed record; the text follows it.
struct RecordHead {
  uint32_t column;
  uint32_t row;
  uint32_t style;
  uint32_t text_size;
  uint8_t kind;  // a CellType, or kEndRow
};
constexpr uint8_t kEndRow = 0xFF;

}  // namespace

void SheetCellWriter::fail_at(const SheetCell& cell, const std::string& reason) const {
  throw ReadError(source_name_ + ": sheet cell " + column_letters(cell.column) +
                  std::to_string(cell.row) + ": " + reason);
}

void SheetCellWriter::add_number(const SheetCell& cell) {
  const auto number = parse_number(cell.text);
  if (!number) fail_at(cell, "the value " + quote_excerpt(cell.text) + " is not a number");
  const bool date_style =
      cell.style < lookups_.date_styles.size() && lookups_.date_styles[cell.style];
  if (date_style) {
    if (const auto moment = excel_serial_to_datetime(number->value, lookups_.date_system))
      return builder_.add_datetime(cell.column, *moment);
  }
  if (number->is_whole)
    builder_.add_whole(cell.column, number->whole);
  else
    builder_.add_fraction(cell.column, number->value);
}

void SheetCellWriter::add_shared_string(const SheetCell& cell) {
  uint64_t index = 0;
  if (!parse_index(cell.text, UINT64_MAX / 16, index))
    fail_at(cell, "shared string index " + quote_excerpt(cell.text) + " is not a number");
  if (index >= lookups_.strings.size())
    fail_at(cell, "shared string " + std::to_string(index) + " does not exist");
  builder_.add_text(cell.column, lookups_.strings.at(index));
}

void SheetCellWriter::add_bool(const SheetCell& cell) {
  if (cell.text == "1" || cell.text == "true")
    builder_.add_bool(cell.column, true);
  else if (cell.text == "0" || cell.text == "false")
    builder_.add_bool(cell.column, false);
  else
    fail_at(cell, "the value " + quote_excerpt(cell.text) + " is not a true/false value");
}

void SheetCellWriter::add_iso_date(const SheetCell& cell) {
  if (const auto moment = parse_iso_datetime(cell.text))
    builder_.add_datetime(cell.column, *moment);
  else if (is_iso_time_of_day(cell.text))
    builder_.add_text(cell.column, cell.text);
  else
    fail_at(cell, "the value " + quote_excerpt(cell.text) + " is not an ISO date");
}

void SheetCellWriter::add_escaped_text(const SheetCell& cell) {
  if (cell.text.find("_x") == std::string_view::npos)
    return builder_.add_text(cell.column, cell.text);
  scratch_.assign(cell.text);
  decode_xml_string_escapes(scratch_);
  builder_.add_text(cell.column, scratch_);
}

void SheetCellWriter::cell(const SheetCell& cell) {
  switch (cell.type) {
    case CellType::Number:
      if (!cell.text.empty()) add_number(cell);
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

void SheetCellBatch::add_cell(const SheetCell& cell) {
  const RecordHead head{cell.column, cell.row, cell.style, static_cast<uint32_t>(cell.text.size()),
                        static_cast<uint8_t>(cell.type)};
  const size_t at = records_.size();
  records_.resize(at + sizeof head + cell.text.size());
  std::memcpy(records_.data() + at, &head, sizeof head);
  if (!cell.text.empty())
    std::memcpy(records_.data() + at + sizeof head, cell.text.data(), cell.text.size());
}

void SheetCellBatch::add_end_row() {
  const RecordHead head{0, 0, 0, 0, kEndRow};
  records_.append(reinterpret_cast<const char*>(&head), sizeof head);
}

void SheetCellBatch::replay(SheetCellSink& sink) const {
  const char* at = records_.data();
  const char* const end = at + records_.size();
  while (at < end) {
    RecordHead head;
    std::memcpy(&head, at, sizeof head);
    at += sizeof head;
    if (head.kind == kEndRow) {
      sink.end_row();
      continue;
    }
    const SheetCell cell{head.column, head.row, head.style, static_cast<CellType>(head.kind),
                         std::string_view(at, head.text_size)};
    at += head.text_size;
    sink.cell(cell);
  }
}

}  // namespace trelmor
