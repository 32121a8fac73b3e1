#include "common/io/detail/xlsx_sheet.h"

#include <functional>
#include "common/io/detail/xlsx_quick_parse.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

constexpr uint32_t kColumnLimit = 16384;  // XFD
constexpr uint32_t kRowLimit = 1048576;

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

// The XML side of the sheet reader: rows, cell references, types and styles are checked here,
// values are only collected and go to the sink as text.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(std::string source_name, const SheetLookups& lookups, SheetCellSink& sink)
      : source_name_(std::move(source_name)), lookups_(lookups), sink_(sink) {}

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

  void finish_cell() {
    in_cell_ = in_inline_ = false;
    phonetic_depth_ = 0;
    target_ = nullptr;
    const bool present = type_ == CellType::InlineString ? has_inline_ || has_value_ : has_value_;
    // A formula without a cached value, an empty cell that only carries a style, an error.
    if (!present || type_ == CellType::Error) return;
    const std::string& text =
        type_ == CellType::InlineString && has_inline_ ? inline_text_ : value_;
    sink_.cell(SheetCell{column_, cell_row_, style_, type_, text});
  }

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

// The table of the sheet that `parse` streams into the handler it is given. Threaded, the
// parsing runs on a thread of its own and the cells are interpreted and built on this one.
Table build_sheet_table(ZipArchive& archive, const ZipPartReader& reader,
                        const SheetLookups& lookups, const PartParse& parse) {
  SheetTableBuilder builder(archive.source_name(), archive.limits().max_cells);
  SheetCellWriter writer(archive.source_name(), lookups, builder);
  const XlsxPipeline& pipeline = archive.pipeline();
  if (pipeline.threaded && reader.compressed_size() > pipeline.chunk_bytes) {
    relay_sheet_cells(
        pipeline.batch_bytes,
        [&](SheetCellSink& sink) {
          SheetHandler handler(archive.source_name(), lookups, sink);
          parse(handler);
        },
        writer);
  } else {
    SheetHandler handler(archive.source_name(), lookups, writer);
    parse(handler);
  }
  return builder.finish();
}

}  // namespace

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

Table read_sheet_table(ZipArchive& archive, const std::string& part, const SheetLookups& lookups) {
  Table table;
  read_part(archive, part, [&](const PartParse& parse, const ZipPartReader& reader) {
    table = build_sheet_table(archive, reader, lookups, parse);
  });
  return table;
}

}  // namespace trelmor
