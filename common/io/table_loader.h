#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/io/csv_dialect.h"
#include "common/table/table.h"

namespace trelmor {

// The desktop reading rule: a path ending in exactly ".xlsx" or ".xls" (lower case) is read
// as a workbook (its kind told from the bytes), anything else as CSV in `dialect`. Throws
// ReadError; read strictly, also for a workbook or other binary file named as CSV, and for
// a text whose data lines were all dropped for having more fields than the header (the
// message then names the dialect the file seems to be written in).
Table load_table_file(const std::filesystem::path& path, const CsvDialect& dialect = {});

// The first records of a CSV file (at most `records`, from its first 64 KiB) read in
// `dialect`, for showing how the file would be read. Throws ReadError.
Table read_csv_preview(const std::filesystem::path& path, const CsvDialect& dialect,
                       size_t records);

// What the file is when its first bytes are no text (see binary_file_kind); nothing for what
// may be text or cannot be read. Never waits on a pipe.
std::optional<std::string> binary_kind_of_file(const std::filesystem::path& path);

// The dialect a CSV file's bytes suggest (see detect_csv_dialect); the strict one for a file
// that cannot be read or is binary.
CsvDialect suggested_csv_dialect(const std::filesystem::path& path);

}  // namespace trelmor
