#pragma once

#include <filesystem>

#include "common/table/table.h"

namespace trelmor {

// The desktop reading rule: a path ending in exactly ".xlsx" or ".xls" (lower case) is read
// as a workbook (its kind told from the bytes), anything else as CSV. Throws ReadError.
Table load_table_file(const std::filesystem::path& path);

}  // namespace trelmor
