#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/table/table.h"

namespace trelmor {

// Reads CSV text into a Table. Throws ReadError; `source_name` names the file in messages.
Table read_csv_text(std::string_view text, const std::string& source_name);
Table read_csv_file(const std::filesystem::path& path);
// read_csv_file fetching the file `window_bytes` at a time, for tests of the window edges.
Table read_csv_file_in_windows(const std::filesystem::path& path, size_t window_bytes);

}  // namespace trelmor
