#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/io/csv_dialect.h"
#include "common/table/table.h"

namespace trelmor::workbench {

// A spreadsheet's way of writing CSV (Windows-1251, ';' or tab, decimal commas) that the
// strict reading refused or misread, to be offered to the user before it is used.
struct CsvDialectOffer {
  CsvDialect dialect;
  // The question for the user: what the file looks like, its first rows as they would be
  // read, and whether to read it so.
  std::string question;
};

// The offer for a CSV file whose strict reading failed or gave a misread table: the dialect
// its bytes suggest, when that is not the strict one and the file's first rows read in it.
// Nothing for a workbook, a binary file or a file that reads no better.
std::optional<CsvDialectOffer> csv_dialect_offer(const std::filesystem::path& path);

// A strictly read table that is most likely a spreadsheet's CSV read with the wrong
// separator: a single column whose name holds ';' or a tab.
bool looks_misread(const Table& table);

// For a file named as CSV that holds a workbook or other binary data, what it is, in
// Russian; nothing when it may be text.
std::optional<std::string> binary_csv_notice(const std::filesystem::path& path);

}  // namespace trelmor::workbench
