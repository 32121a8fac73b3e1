#include "desktop/report/xlsx_document.h"

#include <cerrno>
#include <cstring>

#include "desktop/report/report_error.h"

namespace trelmor::report {

namespace {

[[noreturn]] void fail(const std::string& where, lxw_error error) {
  throw ReportError(ReportFailure::Other, where + ": " + lxw_strerror(error));
}

}  // namespace

std::string cell_reference(uint32_t row, uint16_t col) {
  std::string letters;
  for (uint32_t n = col + 1u; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters + std::to_string(row + 1);
}

XlsxDocument::XlsxDocument(const std::filesystem::path& file) {
  // Streaming: each row goes to a temporary file once it is complete, instead of every cell
  // of every sheet staying in memory until the workbook is saved. Rows must then be written
  // in order, and texts are stored in their cells rather than in a shared table.
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  workbook_ = workbook_new_opt(file.c_str(), &options);
  if (workbook_ == nullptr)
    throw ReportError(ReportFailure::Other, "cannot start a workbook for " + file.string());
}

XlsxDocument::~XlsxDocument() {
  if (workbook_ != nullptr) workbook_close(workbook_);
}

lxw_worksheet* XlsxDocument::add_sheet(const std::string& name) {
  if (const lxw_error error = workbook_validate_sheet_name(workbook_, name.c_str());
      error != LXW_NO_ERROR)
    fail("sheet name \"" + name + "\"", error);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook_, name.c_str());
  if (sheet == nullptr)
    throw ReportError(ReportFailure::Other, "cannot add the sheet \"" + name + "\"");
  return sheet;
}

lxw_format* XlsxDocument::add_format() { return workbook_add_format(workbook_); }

lxw_chart* XlsxDocument::add_chart(uint8_t type) {
  lxw_chart* chart = workbook_add_chart(workbook_, type);
  if (chart == nullptr) throw ReportError(ReportFailure::Other, "cannot add a chart");
  return chart;
}

void XlsxDocument::close() {
  lxw_workbook* workbook = workbook_;
  workbook_ = nullptr;
  errno = 0;
  const lxw_error error = workbook_close(workbook);
  if (error == LXW_NO_ERROR) return;
  const int system_error = errno;
  if (system_error != 0 && is_refusal_errno(system_error))
    throw ReportError(ReportFailure::Refused,
                      std::string(lxw_strerror(error)) + " (" + std::strerror(system_error) + ")");
  // The library names a failed file write by its zip layer's code ("ZIP_ERRNO"); the system's
  // reason (a full disk) is what the user can act on.
  const bool file_failure = error == LXW_ERROR_ZIP_FILE_OPERATION ||
                            error == LXW_ERROR_ZIP_FILE_ADD || error == LXW_ERROR_ZIP_CLOSE ||
                            error == LXW_ERROR_CREATING_XLSX_FILE ||
                            error == LXW_ERROR_CREATING_TMPFILE;
  if (system_error != 0 && file_failure)
    throw ReportError(ReportFailure::Other,
                      std::string("saving the workbook: ") + std::strerror(system_error));
  fail("saving the workbook", error);
}

void SheetWriter::check(lxw_error error, uint32_t row, uint16_t col) const {
  if (error != LXW_NO_ERROR)
    fail("sheet \"" + sheet_name_ + "\", cell " + cell_reference(row, col), error);
}

void SheetWriter::require(lxw_error error, std::string_view what) const {
  if (error != LXW_NO_ERROR) fail("sheet \"" + sheet_name_ + "\", " + std::string(what), error);
}

const char* SheetWriter::terminated(std::string_view text) {
  buffer_.assign(text);
  return buffer_.c_str();
}

void SheetWriter::number(uint32_t row, uint16_t col, double value, lxw_format* format) {
  check(worksheet_write_number(sheet_, row, col, value, format), row, col);
}

void SheetWriter::text(uint32_t row, uint16_t col, std::string_view value, lxw_format* format) {
  check(worksheet_write_string(sheet_, row, col, terminated(value), format), row, col);
}

void SheetWriter::boolean(uint32_t row, uint16_t col, bool value, lxw_format* format) {
  check(worksheet_write_boolean(sheet_, row, col, value ? 1 : 0, format), row, col);
}

void SheetWriter::blank(uint32_t row, uint16_t col, lxw_format* format) {
  check(worksheet_write_blank(sheet_, row, col, format), row, col);
}

void SheetWriter::link(uint32_t row, uint16_t col, std::string_view location, std::string_view text,
                       lxw_format* format) {
  const std::string url = "internal:" + std::string(location);
  check(worksheet_write_url_opt(sheet_, row, col, url.c_str(), format, terminated(text), nullptr),
        row, col);
}

void SheetWriter::merged_text(uint32_t row, uint16_t first_col, uint16_t last_col,
                              std::string_view value, lxw_format* format) {
  check(worksheet_merge_range(sheet_, row, first_col, row, last_col, terminated(value), format),
        row, first_col);
}

void SheetWriter::column_width(uint16_t col, double width) {
  // The writer adds the cell padding (5 pixels of a 7-pixel digit) to the width it is given;
  // taking it off first stores the width itself, in the format's character units.
  constexpr double kPaddingInDigits = 5.0 / 7.0;
  const double given = width > 1.0 + kPaddingInDigits ? width - kPaddingInDigits : width;
  check(worksheet_set_column(sheet_, col, col, given, nullptr), 0, col);
}

void SheetWriter::autofilter(uint32_t first_row, uint16_t first_col, uint32_t last_row,
                             uint16_t last_col) {
  check(worksheet_autofilter(sheet_, first_row, first_col, last_row, last_col), first_row,
        first_col);
}

}  // namespace trelmor::report
