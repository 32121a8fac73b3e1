/*
 * Applies page layout, header and footer to a worksheet through libxlsxwriter. Data sheets and the
 * contents sheet differ in orientation and page fitting, and both end in set_page_texts for the
 * shared header and footer. Calls whose result is checked go through the sheet's require with a
 * label saying what was being set.
 */
#include "desktop/report/print_setup.h"

#include "desktop/report/sheet_names.h"

namespace trelmor::report {

namespace {

// Rows of the default height that a portrait A4 page holds within its default margins.
constexpr uint32_t kPortraitRowsPerPage = 48;
// Room for "&C" and doubled ampersands in the 255 bytes of a header.
constexpr size_t kHeaderTitleCodePoints = 60;

void set_page_texts(SheetWriter& sheet, std::string_view title) {
  sheet.require(worksheet_set_header(sheet.sheet(), page_header(title).c_str()), "page header");
  const std::string footer(kPageFooter);
  sheet.require(worksheet_set_footer(sheet.sheet(), footer.c_str()), "page footer");
}

}  // namespace

std::string page_header(std::string_view title) {
  std::string header = "&C";
  // The title is cut before ampersands are doubled, so a pair is never split: "A&B" becomes
  // "&CA&&B". Sixty code points of at most four bytes each, plus "&C", come to 242 bytes.
  for (const char c : first_code_points(title, kHeaderTitleCodePoints)) {
    header += c;
    if (c == '&') header += '&';
  }
  return header;
}

void set_data_sheet_printing(SheetWriter& sheet, std::string_view title, uint32_t header_row,
                             uint32_t last_row, uint16_t last_col) {
  lxw_worksheet* ws = sheet.sheet();
  worksheet_set_landscape(ws);
  worksheet_set_paper(ws, kPaperA4);
  // A height of 0 leaves the number of pages down open.
  worksheet_fit_to_pages(ws, 1, 0);
  sheet.require(worksheet_repeat_rows(ws, header_row, header_row), "repeated header row");
  sheet.require(worksheet_print_area(ws, 0, 0, last_row, last_col), "print area");
  set_page_texts(sheet, title);
}

void set_contents_printing(SheetWriter& sheet, std::string_view title, uint32_t header_row,
                           uint32_t rows) {
  lxw_worksheet* ws = sheet.sheet();
  worksheet_set_portrait(ws);
  worksheet_set_paper(ws, kPaperA4);
  // 48 rows are still squeezed onto one page; 49 flow onto further pages and need the repeated
  // header.
  const bool one_page = rows <= kPortraitRowsPerPage;
  worksheet_fit_to_pages(ws, 1, one_page ? 1 : 0);
  if (!one_page)
    sheet.require(worksheet_repeat_rows(ws, header_row, header_row), "repeated header row");
  set_page_texts(sheet, title);
}

}  // namespace trelmor::report
