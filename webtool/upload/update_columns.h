#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "webtool/upload/current_table.h"

namespace trelmor::web {

// What an upload shows: the same column list for the level and the value picker, and the
// status line.
struct UploadOutcome {
  std::vector<std::string> columns;
  std::string status;
};

// The upload binding. No value (no update) when there are no contents or they are not a
// base64 data URL. Otherwise the file is read by its name's ending (".csv": strict UTF-8 CSV;
// ".xls" or ".xlsx": a workbook recognised from its bytes); on success its table becomes
// current. A read failure writes "Ошибка загрузки файла: {message}" as one line to `log`.
std::optional<UploadOutcome> update_columns(const std::optional<std::string>& contents,
                                            const std::optional<std::string>& filename,
                                            CurrentTable& current, std::ostream& log);

// The same upload with the contents decoded where they lie (a data URL of hundreds of
// megabytes is then never copied); `contents` is overwritten.
std::optional<UploadOutcome> update_columns_in_place(std::optional<std::span<char>> contents,
                                                     const std::optional<std::string>& filename,
                                                     CurrentTable& current, std::ostream& log);

}  // namespace trelmor::web
