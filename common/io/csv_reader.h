#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/table/table.h"

namespace trelmor {

// How a CSV text is read. Either way gives the same table, or the same error.
struct CsvReadOptions {
  // A text longer than this is read in chunks of about this many bytes, split at record
  // boundaries, on the shared worker pool.
  size_t chunk_bytes = size_t{1} << 20;
  // Threads to read with: 0 as the machine has (machine_thread_count()); 1 reads the text in
  // one pass from start to end.
  unsigned threads = 0;
};

// Reads CSV text into a Table. Throws ReadError; `source_name` names the file in messages.
Table read_csv_text(std::string_view text, const std::string& source_name,
                    const CsvReadOptions& options = {});
Table read_csv_file(const std::filesystem::path& path, const CsvReadOptions& options = {});
// read_csv_file fetching the file `window_bytes` at a time, for tests of the window edges.
Table read_csv_file_in_windows(const std::filesystem::path& path, size_t window_bytes,
                               const CsvReadOptions& options = {});

}  // namespace trelmor
