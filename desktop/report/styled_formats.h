#pragma once

#include "desktop/report/table_cells.h"
#include "desktop/report/xlsx_document.h"

namespace trelmor::report {

// Every cell format of the styled workbook, added to the document once.
struct StyledFormats {
  explicit StyledFormats(XlsxDocument& document);

  // Contents sheet.
  lxw_format* title;          // the merged title over A1:D1
  lxw_format* header;         // header rows of both kinds of sheet
  lxw_format* number[2];      // [shaded]: the entry's number, centred
  lxw_format* sheet_link[2];  // [shaded]: the linked sheet name
  lxw_format* description[2];
  lxw_format* jump;  // the green "go to" cell
  lxw_format* totals;

  // Data sheets.
  lxw_format* back_link;
  lxw_format* table_title;
  DataCellFormats data;
};

}  // namespace trelmor::report
