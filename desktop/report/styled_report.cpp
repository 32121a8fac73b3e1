/*
 * Builds the styled workbook in a temporary file and puts it in place once complete. Table names
 * and sheet names are two lists matched by index, and each table is measured against the sheet
 * limits before a file is started. The contents sheet is created first and its entries are filled
 * in, then each table gets its own sheet, and the totals are appended to the contents last. Within
 * a sheet the writes go from the top row down, as streaming requires.
 */
#include "desktop/report/styled_report.h"

#include <algorithm>
#include <vector>

#include "common/io/replacing_save.h"
#include "desktop/report/cell_measures.h"
#include "desktop/report/chart_plan.h"
#include "desktop/report/print_setup.h"
#include "desktop/report/report_error.h"
#include "desktop/report/sheet_charts.h"
#include "desktop/report/sheet_names.h"
#include "desktop/report/styled_formats.h"
#include "desktop/report/table_cells.h"
#include "desktop/report/xlsx_document.h"

namespace trelmor::report {

namespace {

constexpr uint32_t kTitleRow = 1;      // row 2: the table's full name
constexpr uint32_t kHeaderRow = 2;     // row 3
constexpr uint32_t kFirstDataRow = 3;  // row 4: the panes freeze above it
constexpr std::string_view kBackLinkText = "🔙 К содержанию";

void write_contents_frame(SheetWriter& contents, const StyledFormats& f, size_t listed) {
  contents.merged_text(0, 0, 3, "📊 СОДЕРЖАНИЕ ОТЧЁТА", f.title);
  // A streamed sheet takes its filter range only while the rows it covers are to come.
  contents.autofilter(kHeaderRow, 0, kHeaderRow + static_cast<uint32_t>(listed), 3);
  const char* headers[] = {"№", "Название листа", "Описание", "Быстрый переход"};
  for (uint16_t col = 0; col < 4; ++col) contents.text(kHeaderRow, col, headers[col], f.header);
}

// `index` counts from 1, so entry 1 lands on row 2 + 1 = 3, the sheet's row 4, and is shaded
// because 4 is even. The description is looked up by the full result name, since the sheet name
// may have been cut.
void write_contents_entry(SheetWriter& contents, const StyledFormats& f, size_t index,
                          const std::string& result_name, const std::string& sheet_name) {
  const uint32_t row = kHeaderRow + static_cast<uint32_t>(index);
  // Sheet rows count from 1: rows 4, 6, 8... are shaded.
  const bool shaded = (row + 1) % 2 == 0;
  const std::string location = sheet_a1_location(sheet_name);
  contents.number(row, 0, static_cast<double>(index), f.number[shaded]);
  contents.link(row, 1, location, sheet_name, f.sheet_link[shaded]);
  contents.text(row, 2, analysis::get_single_sheet_description(result_name), f.description[shaded]);
  contents.link(row, 3, location, "▶ Перейти", f.jump);
}

// Must run after the entries, as the totals row lies below them: with 5 tables the entries take
// rows 3 to 7 and the totals go to row 2 + 5 + 1 = 8, the sheet's row 9. The count covers the
// tables only, not the contents sheet.
void finish_contents(SheetWriter& contents, const StyledFormats& f, size_t listed) {
  const uint32_t totals_row = kHeaderRow + static_cast<uint32_t>(listed) + 1;
  contents.text(totals_row, 0, "ИТОГО:", f.totals);
  contents.text(totals_row, 1, std::to_string(listed) + " листов", f.totals);
  const double widths[] = {6, 28, 45, 12};
  for (uint16_t col = 0; col < 4; ++col) contents.column_width(col, widths[col]);
  worksheet_freeze_panes(contents.sheet(), kFirstDataRow, 0);
  set_contents_printing(contents, "Содержание отчёта", kHeaderRow, totals_row + 1);
}

// The table and the charts beside it print together.
void print_with_charts(SheetWriter& sheet, const std::string& result_name,
                       const TablePlacement& table, size_t rows,
                       const std::optional<ChartArea>& charts) {
  // Data starts right below the header, so 10 rows end at row 2 + 10 = 12, counted from 0; a table
  // without rows ends at its header.
  uint32_t last_row = table.header_row + static_cast<uint32_t>(rows);
  auto last_col = static_cast<uint16_t>(table.columns - 1);
  if (charts) {
    last_row = std::max(last_row, charts->last_row);
    last_col = std::max(last_col, charts->last_col);
  }
  set_data_sheet_printing(sheet, result_name, table.header_row, last_row, last_col);
}

void write_data_sheet(XlsxDocument& document, const StyledFormats& f,
                      const std::string& result_name, const std::string& sheet_name,
                      const Table& table) {
  SheetWriter sheet(document.add_sheet(sheet_name), sheet_name);
  sheet.link(0, 0, sheet_a1_location(kStyledContentsSheet), kBackLinkText, f.back_link);
  sheet.text(kTitleRow, 0, result_name, f.table_title);

  // The workbook is streamed row by row, so the header row goes before the data rows.
  std::vector<size_t> longest(std::max<size_t>(table.column_count(), 1), kEmptyCellLength);
  for (size_t c = 0; c < table.column_count(); ++c)
    longest[c] = std::max(longest[c], write_column_name(sheet, kHeaderRow, static_cast<uint16_t>(c),
                                                        table.name(c), f.header));
  const std::vector<size_t> data = write_table_rows(sheet, table, kFirstDataRow, f.data);
  // `data` has one length per table column, so for a table without columns only the starting entry
  // for column A remains.
  for (size_t c = 0; c < data.size(); ++c) longest[c] = std::max(longest[c], data[c]);
  // Column A also holds the return link and the full name; the other columns have two
  // empty cells above the header.
  longest[0] =
      std::max({longest[0], code_point_count(kBackLinkText), code_point_count(result_name)});
  // Widths wait until here because a column's longest text is known only after its last row is
  // written.
  for (size_t c = 0; c < longest.size(); ++c)
    sheet.column_width(static_cast<uint16_t>(c), column_width(longest[c]));
  worksheet_freeze_panes(sheet.sheet(), kFirstDataRow, 0);

  // The column count comes from `longest`, which has at least one entry, so the subtraction of 1
  // in print_with_charts cannot wrap below zero.
  const TablePlacement placement{kTitleRow, kHeaderRow, kFirstDataRow, longest.size()};
  const std::optional<ChartArea> charts =
      insert_charts(document, sheet, plan_charts(result_name, table), placement);
  print_with_charts(sheet, result_name, placement, table.row_count(), charts);
}

}  // namespace

size_t write_styled_report(const analysis::ResultsStorage& storage,
                           const std::filesystem::path& path) {
  if (storage.empty())
    throw ReportError(ReportFailure::Other, "there are no result tables to write");
  const std::vector<std::string> listed = styled_listed_tables(storage);
  const std::vector<std::string> sheet_names = styled_sheet_names(listed);
  for (const std::string& name : listed)
    check_fits_in_sheet(name, storage.get(name), kFirstDataRow);
  try {
    ReplacingSave save(path);
    {
      // The inner block destroys the document before the commit; by then close() has written the
      // finished workbook to the temporary path.
      XlsxDocument document(save.temp_path());
      const StyledFormats formats(document);
      lxw_worksheet* contents_sheet = document.add_sheet(std::string(kStyledContentsSheet));
      SheetWriter contents(contents_sheet, kStyledContentsSheet);
      write_contents_frame(contents, formats, listed.size());

      for (size_t i = 0; i < listed.size(); ++i)
        write_contents_entry(contents, formats, i + 1, listed[i], sheet_names[i]);
      // Same order as the entries, so the sheet tabs follow the contents list.
      for (size_t i = 0; i < listed.size(); ++i)
        write_data_sheet(document, formats, listed[i], sheet_names[i], storage.get(listed[i]));
      // Each sheet is streamed separately, so the contents sheet still accepts a lower row after
      // other sheets were written.
      finish_contents(contents, formats, listed.size());
      worksheet_activate(contents_sheet);
      document.close();
    }
    // Reached only when close() succeeded; an exception before this line skips the replacement.
    save.commit();
  } catch (const SaveError& e) {
    throw report_error_from(e);
  }
  return listed.size() + 1;
}

std::string styled_report_log_line(const std::filesystem::path& path) {
  return "💾 Расширенный отчёт сохранён: " + path.filename().string();
}

}  // namespace trelmor::report
