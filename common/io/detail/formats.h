#pragma once

#include <string_view>

namespace trelmor {

enum class WorkbookFormat { Xlsx, Xls, Unknown };

// Tells the workbook kind from its first bytes: a zip archive (XLSX) or an OLE2 compound
// file (XLS). The file name plays no part.
WorkbookFormat detect_workbook_format(std::string_view bytes);

}  // namespace trelmor
