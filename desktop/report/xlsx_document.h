#pragma once

#include <xlsxwriter.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace trelmor::report {

// A workbook being written with libxlsxwriter, streamed: within a sheet, rows must be
// written in ascending order (cells of an earlier row are no longer accepted). Every call that can
// fail is checked and throws ReportError with the sheet and cell it concerns. The file appears on
// close(); a document destroyed without close() still closes, to free the writer, and its file is
// the caller's to discard.
class XlsxDocument {
 public:
  explicit XlsxDocument(const std::filesystem::path& file);
  ~XlsxDocument();
  XlsxDocument(const XlsxDocument&) = delete;
  XlsxDocument& operator=(const XlsxDocument&) = delete;

  lxw_worksheet* add_sheet(const std::string& name);
  lxw_format* add_format();
  // A chart of the given LXW_CHART_* type, for one insert into a sheet.
  lxw_chart* add_chart(uint8_t type);
  void close();

 private:
  lxw_workbook* workbook_ = nullptr;
};

// Writes the cells of one sheet. Texts need not be NUL-terminated.
class SheetWriter {
 public:
  SheetWriter(lxw_worksheet* sheet, std::string_view sheet_name)
      : sheet_(sheet), sheet_name_(sheet_name) {}

  lxw_worksheet* sheet() const { return sheet_; }
  const std::string& name() const { return sheet_name_; }
  // Throws ReportError naming the sheet and `what` when a sheet-wide setting failed.
  void require(lxw_error error, std::string_view what) const;
  void number(uint32_t row, uint16_t col, double value, lxw_format* format);
  void text(uint32_t row, uint16_t col, std::string_view value, lxw_format* format);
  void boolean(uint32_t row, uint16_t col, bool value, lxw_format* format);
  void blank(uint32_t row, uint16_t col, lxw_format* format);
  // A cell showing `text` that links to another place in the workbook ("'sheet'!A1").
  void link(uint32_t row, uint16_t col, std::string_view location, std::string_view text,
            lxw_format* format);
  void merged_text(uint32_t row, uint16_t first_col, uint16_t last_col, std::string_view value,
                   lxw_format* format);
  // Stores exactly `width` in the format's character units (at least 2).
  void column_width(uint16_t col, double width);
  void autofilter(uint32_t first_row, uint16_t first_col, uint32_t last_row, uint16_t last_col);

 private:
  void check(lxw_error error, uint32_t row, uint16_t col) const;
  const char* terminated(std::string_view text);

  lxw_worksheet* sheet_;
  std::string sheet_name_;
  std::string buffer_;
};

// "B5" for row 4, column 1 (both counted from 0).
std::string cell_reference(uint32_t row, uint16_t col);

}  // namespace trelmor::report
