/*
 * Turns an .xlsx workbook, given as bytes or as a file, into a Table. Both ways in open a
 * ZipArchive and read its parts in a fixed order: the layout first, since it names the other
 * parts, then shared strings and styles if the layout has them, and the sheet last, because its
 * cells are resolved against those lookups.
 */
#include <vector>

#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/xlsx_limits.h"
#include "common/io/detail/xlsx_parts.h"
#include "common/io/detail/xlsx_sheet.h"
#include "common/io/detail/xlsx_zip.h"
#include "common/io/workbook_reader.h"

namespace trelmor {

namespace {

Table read_first_worksheet(ZipArchive& archive) {
  const WorkbookLayout layout = read_workbook_layout(archive);
  SharedStrings strings;
  if (!layout.shared_strings_part.empty())
    strings = read_shared_strings(archive, layout.shared_strings_part);
  std::vector<uint8_t> date_styles;
  if (!layout.styles_part.empty()) date_styles = read_date_styles(archive, layout.styles_part);
  const SheetLookups lookups{strings, date_styles, layout.date_system};
  return read_sheet_table(archive, layout.sheet_part, lookups);
}

}  // namespace

Table read_xlsx_bytes(std::string_view bytes, const std::string& source_name,
                      const XlsxLimits& limits, const XlsxPipeline& pipeline) {
  ZipArchive archive = ZipArchive::open_bytes(bytes, source_name, limits, pipeline);
  return read_first_worksheet(archive);
}

Table read_xlsx_bytes(std::string_view bytes, const std::string& source_name) {
  return read_xlsx_bytes(bytes, source_name, XlsxLimits{});
}

Table read_xlsx_file(const std::filesystem::path& path) {
  // Only the file name, without its directories, becomes the source name that error messages start
  // with.
  ZipArchive archive = ZipArchive::open_file(path, path.filename().string(), XlsxLimits{});
  return read_first_worksheet(archive);
}

}  // namespace trelmor
