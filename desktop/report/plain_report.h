#pragma once

#include <cstddef>
#include <filesystem>

#include "desktop/analysis/results_storage.h"

namespace trelmor::report {

// Writes the plain workbook of a results storage to `path`: a contents sheet "Содержание"
// ("Номер", "Название листа", "Описание") and one unstyled sheet per result table, named by
// its first 31 characters. The file is replaced only once the workbook is complete; on any
// failure an existing file stays as it was. Returns the number of sheets written (the tables
// plus the contents sheet). Throws ReportError.
size_t write_plain_report(const analysis::ResultsStorage& storage,
                          const std::filesystem::path& path);

}  // namespace trelmor::report
