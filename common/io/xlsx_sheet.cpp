#include "common/io/detail/xlsx_sheet.h"

#include <functional>
#include "common/io/detail/xlsx_quick_parse.h"
#include "common/io/detail/xlsx_sheet_handler.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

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
          parse(handler, pipeline.cell_shortcut ? &handler : nullptr);
        },
        writer);
  } else {
    SheetHandler handler(archive.source_name(), lookups, writer);
    parse(handler, pipeline.cell_shortcut ? &handler : nullptr);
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
