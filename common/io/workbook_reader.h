#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "common/table/table.h"

namespace trelmor {

// First worksheet of an XLSX workbook, its first row as the header. Throws ReadError.
Table read_xlsx_bytes(std::string_view bytes, const std::string& source_name);
Table read_xlsx_file(const std::filesystem::path& path);

// First worksheet of an XLS (BIFF) workbook, its first row as the header. Throws ReadError.
Table read_xls_bytes(std::string_view bytes, const std::string& source_name);
Table read_xls_file(const std::filesystem::path& path);

// XLSX or XLS, decided by the bytes (detect_workbook_format); anything else is a ReadError.
Table read_workbook_bytes(std::string_view bytes, const std::string& source_name);
Table read_workbook_file(const std::filesystem::path& path);

}  // namespace trelmor
