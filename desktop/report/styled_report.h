#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "desktop/analysis/results_storage.h"

namespace trelmor::report {

// Writes the styled workbook of a results storage to `path`: a contents sheet with one
// numbered, described and hyperlinked row per result table, then one styled sheet per table
// linking back to it. The file is replaced only once the workbook is complete; on any
// failure an existing file stays as it was. Returns the number of sheets written (the
// tables plus the contents sheet). Throws ReportError.
size_t write_styled_report(const analysis::ResultsStorage& storage,
                           const std::filesystem::path& path);

// The log line of a saved styled report: "💾 Расширенный отчёт сохранён: {file name}".
std::string styled_report_log_line(const std::filesystem::path& path);

}  // namespace trelmor::report
