#include "common/io/detail/xlsx_sheet.h"

#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"
#include "common/text/number_parse.h"

namespace trelmor {

namespace {

constexpr uint32_t kColumnLimit = 16384;  // XFD
constexpr uint32_t kRowLimit = 1048576;

enum class CellType { Number, SharedString, InlineString, FormulaString, Bool, Error, Date };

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

// Digits only, below `limit`.
bool parse_index(std::string_view text, uint64_t limit, uint64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value >= limit) return false;
  out = value;
  return true;
}

class SheetHandler : public XmlHandler {
 public:
  SheetHandler(std::string source_name, const SheetLookups& lookups, SheetTableBuilder& builder)
      : source_name_(std::move(source_name)), lookups_(lookups), builder_(builder) {}

  void on_start(std::string_view name, const char** attributes) override {
    if (name == "c") {
      if (in_row_) start_cell(attributes);
    } else if (name == "v") {
      if (in_cell_) {
        target_ = &value_;
        has_value_ = true;
      }
    } else if (name == "row") {
      if (in_sheet_data_) start_row(attributes);
    } else if (name == "is") {
      if (in_cell_) in_inline_ = has_inline_ = true;
    } else if (name == "t") {
      if (in_inline_ && phonetic_depth_ == 0) target_ = &inline_text_;
    } else if (name == "rPh") {
      if (in_inline_) ++phonetic_depth_;
    } else if (name == "sheetData") {
      in_sheet_data_ = true;
    }
  }

  void on_end(std::string_view name) override {
    if (name == "v" || name == "t") {
      target_ = nullptr;
    } else if (name == "c") {
      if (in_cell_) finish_cell();
    } else if (name == "row") {
      if (in_row_) builder_.end_row();
      in_row_ = false;
    } else if (name == "is") {
      in_inline_ = false;
    } else if (name == "rPh") {
      if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (name == "sheetData") {
      in_sheet_data_ = false;
    }
  }

  void on_text(std::string_view text) override {
    if (target_) target_->append(text);
  }

 private:
  [[noreturn]] void fail_at_cell(const std::string& reason) const {
    throw ReadError(source_name_ + ": sheet cell " + column_letters(column_) +
                    std::to_string(cell_row_) + ": " + reason);
  }

  void start_row(const char** attributes) {
    if (const char* r = xml_attribute(attributes, "r")) {
      uint64_t row = 0;
      if (!parse_index(r, uint64_t{kRowLimit} + 1, row) || row == 0)
        throw ReadError(source_name_ + ": sheet row " + quote_excerpt(r) +
                        " is not a row number from 1 to " + std::to_string(kRowLimit));
      row_ = static_cast<uint32_t>(row);
    } else {
      if (row_ >= kRowLimit)
        throw ReadError(source_name_ + ": sheet rows go beyond the last row " +
                        std::to_string(kRowLimit));
      ++row_;
    }
    in_row_ = true;
    next_column_ = 0;
  }

  void start_cell(const char** attributes) {
    in_cell_ = true;
    has_value_ = has_inline_ = false;
    value_.clear();
    inline_text_.clear();
    type_ = CellType::Number;
    style_ = 0;
    cell_row_ = row_;
    const char* r = nullptr;
    const char* t = nullptr;
    const char* s = nullptr;
    // Cells are the bulk of a sheet: their one-letter attributes are matched directly.
    for (const char** a = attributes; a[0] != nullptr; a += 2) {
      if (a[0][0] == '\0' || a[0][1] != '\0') continue;
      switch (a[0][0]) {
        case 'r': r = a[1]; break;
        case 't': t = a[1]; break;
        case 's': s = a[1]; break;
        default: break;
      }
    }
    if (r) {
      if (!parse_cell_reference(r, column_, cell_row_))
        throw ReadError(source_name_ + ": sheet cell reference " + quote_excerpt(r) +
                        " is not a cell from A1 to XFD1048576");
    } else {
      if (next_column_ >= kColumnLimit)
        throw ReadError(source_name_ + ": sheet row " + std::to_string(row_) +
                        " goes beyond the last column XFD");
      column_ = next_column_;
    }
    next_column_ = column_ + 1;
    if (t && !parse_cell_type(t, type_)) fail_at_cell("unknown cell type " + quote_excerpt(t));
    if (s) {
      uint64_t style = 0;
      if (!parse_index(s, UINT32_MAX, style))
        fail_at_cell("style " + quote_excerpt(s) + " is not a number");
      // Index 0 is the default format, also in a workbook without styles.
      if (style >= lookups_.date_styles.size() && style != 0)
        fail_at_cell("style " + std::to_string(style) + " does not exist");
      style_ = static_cast<uint32_t>(style);
    }
  }

  bool is_date_style() const {
    return style_ < lookups_.date_styles.size() && lookups_.date_styles[style_];
  }

  void add_number() {
    const auto number = parse_number(value_);
    if (!number) fail_at_cell("the value " + quote_excerpt(value_) + " is not a number");
    if (is_date_style()) {
      if (const auto moment = excel_serial_to_datetime(number->value, lookups_.date_system))
        return builder_.add_datetime(column_, *moment);
    }
    if (number->is_whole)
      builder_.add_whole(column_, number->whole);
    else
      builder_.add_fraction(column_, number->value);
  }

  void add_shared_string() {
    uint64_t index = 0;
    if (!parse_index(value_, UINT64_MAX / 16, index))
      fail_at_cell("shared string index " + quote_excerpt(value_) + " is not a number");
    if (index >= lookups_.strings.size())
      fail_at_cell("shared string " + std::to_string(index) + " does not exist");
    builder_.add_text(column_, lookups_.strings.at(index));
  }

  void add_bool() {
    if (value_ == "1" || value_ == "true")
      builder_.add_bool(column_, true);
    else if (value_ == "0" || value_ == "false")
      builder_.add_bool(column_, false);
    else
      fail_at_cell("the value " + quote_excerpt(value_) + " is not a true/false value");
  }

  void add_iso_date() {
    if (const auto moment = parse_iso_datetime(value_))
      builder_.add_datetime(column_, *moment);
    else if (is_iso_time_of_day(value_))
      builder_.add_text(column_, value_);
    else
      fail_at_cell("the value " + quote_excerpt(value_) + " is not an ISO date");
  }

  void finish_cell() {
    in_cell_ = in_inline_ = false;
    phonetic_depth_ = 0;
    target_ = nullptr;
    if (type_ == CellType::InlineString) {
      if (!has_inline_ && !has_value_) return;
      std::string& text = has_inline_ ? inline_text_ : value_;
      decode_xml_string_escapes(text);
      return builder_.add_text(column_, text);
    }
    // A formula without a cached value, or an empty cell that only carries a style.
    if (!has_value_) return;
    switch (type_) {
      case CellType::Number:
        if (!value_.empty()) add_number();
        break;
      case CellType::SharedString: add_shared_string(); break;
      case CellType::FormulaString:
        decode_xml_string_escapes(value_);
        builder_.add_text(column_, value_);
        break;
      case CellType::Bool: add_bool(); break;
      case CellType::Date:
        if (!value_.empty()) add_iso_date();
        break;
      case CellType::Error:
      case CellType::InlineString: break;
    }
  }

  std::string source_name_;
  const SheetLookups& lookups_;
  SheetTableBuilder& builder_;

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

}  // namespace

bool parse_cell_reference(std::string_view text, uint32_t& column, uint32_t& row) {
  size_t i = 0;
  uint32_t col = 0;
  while (i < text.size() && i < 4) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<uint32_t>(c - 'A' + 1);
    ++i;
  }
  if (i == 0 || col > kColumnLimit) return false;
  uint64_t r = 0;
  if (!parse_index(text.substr(i), uint64_t{kRowLimit} + 1, r) || r == 0) return false;
  column = col - 1;
  row = static_cast<uint32_t>(r);
  return true;
}

void read_sheet_cells(ZipArchive& archive, const std::string& part, const SheetLookups& lookups,
                      SheetTableBuilder& builder) {
  ZipPartReader reader = archive.open(part);
  SheetHandler handler(archive.source_name(), lookups, builder);
  parse_xml_part(reader, handler);
}

}  // namespace trelmor
