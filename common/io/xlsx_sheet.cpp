#include "common/io/detail/xlsx_sheet.h"

#include <functional>

#include "common/io/detail/sheet_values.h"
#include "common/io/detail/xlsx_quick_parse.h"
#include "common/io/detail/xlsx_sheet_handler.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

// Hands values to the table builder, shared strings looked up and number texts read.
class BuilderValues final : public SheetValueSink {
 public:
  BuilderValues(const std::string& source_name, const SheetLookups& lookups,
                SheetTableBuilder& builder)
      : strings_(lookups.strings), builder_(builder), numbers_(source_name, lookups, *this) {}

  void expect_rows(uint32_t last_row) override { builder_.expect_rows(last_row); }
  void add_whole(uint32_t column, int64_t value) override { builder_.add_whole(column, value); }
  void add_fraction(uint32_t column, double value) override {
    builder_.add_fraction(column, value);
  }
  void add_bool(uint32_t column, bool value) override { builder_.add_bool(column, value); }
  void add_text(uint32_t column, std::string_view text) override {
    builder_.add_text(column, text);
  }
  void add_shared_text(uint32_t column, uint32_t index) override {
    builder_.add_shared_text(column, index, strings_.at(index));
  }
  void add_datetime(uint32_t column, DateTime value) override {
    builder_.add_datetime(column, value);
  }
  void add_number_text(uint32_t column, uint32_t row, uint32_t style,
                       std::string_view text) override {
    numbers_.cell(SheetCell{column, row, style, CellType::Number, text});
  }
  void end_row() override { builder_.end_row(); }

 private:
  const SharedStrings& strings_;
  SheetTableBuilder& builder_;
  SheetCellWriter numbers_;  // reads number cells into this sink's other values
};

// The table of the sheet that `parse` streams into the handler it is given. Threaded, the
// parsing and the reading of most values run on a thread of its own and the table is built
// from them on this one; numbers are read here, which leaves the two threads about as busy.
Table build_sheet_table(ZipArchive& archive, const ZipPartReader& reader,
                        const SheetLookups& lookups, const PartParse& parse) {
  SheetTableBuilder builder(archive.source_name(), archive.limits().max_cells);
  BuilderValues values(archive.source_name(), lookups, builder);
  const auto read_values = [&](SheetValueSink& sink) {
    // Handed across to this thread, number cells go unread; this side reads them.
    const bool relayed = &sink != &values;
    SheetCellWriter writer(archive.source_name(), lookups, sink, relayed);
    SheetHandler handler(archive.source_name(), lookups, writer);
    parse(handler, archive.pipeline().cell_shortcut ? &handler : nullptr);
  };
  const XlsxPipeline& pipeline = archive.pipeline();
  if (pipeline.threaded && reader.compressed_size() > pipeline.chunk_bytes)
    relay_sheet_values(pipeline.batch_bytes, read_values, values);
  else
    read_values(values);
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
  if (i == 0 || col > kSheetColumnLimit) return false;
  uint64_t r = 0;
  if (!parse_index(text.substr(i), uint64_t{kSheetRowLimit} + 1, r) || r == 0) return false;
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
