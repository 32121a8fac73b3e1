/*
 * Builds the unstyled workbook in a temporary file and then puts it in place of the target. One
 * ordered list of result names drives the size checks, the contents rows and the table sheets, so
 * the contents sheet lists the tables in the order their sheets follow. A SaveError on the way
 * leaves as a ReportError.
 */
#include "desktop/report/plain_report.h"

#include <string>
#include <vector>

#include "common/io/replacing_save.h"
#include "desktop/report/cell_measures.h"
#include "desktop/report/report_error.h"
#include "desktop/report/sheet_names.h"
#include "desktop/report/table_cells.h"
#include "desktop/report/xlsx_document.h"

namespace trelmor::report {

namespace {

void write_plain_table(XlsxDocument& document, const std::string& sheet_name, const Table& table,
                       const DataCellFormats& formats) {
  SheetWriter sheet(document.add_sheet(sheet_name), sheet_name);
  for (size_t c = 0; c < table.column_count(); ++c)
    write_column_name(sheet, 0, static_cast<uint16_t>(c), table.name(c), nullptr);
  write_table_rows(sheet, table, 1, formats);
}

}  // namespace

size_t write_plain_report(const analysis::ResultsStorage& storage,
                          const std::filesystem::path& path) {
  const std::vector<std::string> listed = analysis::presentation_order(storage);
  // Every table is checked before the save begins, so one that does not fit stops the export
  // before any sheet is written.
  for (const std::string& name : listed) check_fits_in_sheet(name, storage.get(name), 1);
  try {
    ReplacingSave save(path);
    {
      // The inner scope ends the document's life before commit, so the file is closed and complete
      // when it replaces the target.
      XlsxDocument document(save.temp_path());
      // Date-times need a date format to show as dates; nothing else is styled.
      DataCellFormats formats;
      formats.datetime = document.add_format();
      format_set_num_format(formats.datetime, kDateTimeFormat);

      const std::string contents_name(kPlainContentsSheet);
      SheetWriter contents(document.add_sheet(contents_name), contents_name);
      contents.text(0, 0, "Номер", nullptr);
      contents.text(0, 1, "Название листа", nullptr);
      contents.text(0, 2, "Описание", nullptr);
      for (size_t i = 0; i < listed.size(); ++i) {
        // Row 0 holds the headings, so the first table (i = 0) lands in row 1 and is numbered 1.
        const auto row = static_cast<uint32_t>(i + 1);
        contents.number(row, 0, static_cast<double>(i + 1), nullptr);
        contents.text(row, 1, plain_sheet_name(listed[i]), nullptr);
        contents.text(row, 2, analysis::get_single_sheet_description(listed[i]), nullptr);
      }
      for (const std::string& name : listed)
        write_plain_table(document, plain_sheet_name(name), storage.get(name), formats);
      document.close();
    }
    save.commit();
  } catch (const SaveError& e) {
    throw report_error_from(e);
  }
  // The extra one is the contents sheet.
  return listed.size() + 1;
}

}  // namespace trelmor::report
