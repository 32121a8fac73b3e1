#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/report/xlsx_document.h"

namespace trelmor::report {

// The printed page: A4, the sheet's title centred in the page header and "Страница N из M"
// centred in the footer.
inline constexpr uint8_t kPaperA4 = 9;
inline constexpr std::string_view kPageFooter = "&CСтраница &P из &N";

// A page-header text showing `title` centred: a title's own "&" doubled so that it is not
// read as a field code, and long titles cut to fit the format's 255 bytes.
std::string page_header(std::string_view title);

// A data sheet prints landscape, one page wide and as many tall as needed, over the cells
// from A1 to (last_row, last_col), with `header_row` repeated at the top of every page.
void set_data_sheet_printing(SheetWriter& sheet, std::string_view title, uint32_t header_row,
                             uint32_t last_row, uint16_t last_col);

// The contents sheet prints portrait on one page while its `rows` fit one, otherwise one
// page wide with `header_row` repeated.
void set_contents_printing(SheetWriter& sheet, std::string_view title, uint32_t header_row,
                           uint32_t rows);

}  // namespace trelmor::report
