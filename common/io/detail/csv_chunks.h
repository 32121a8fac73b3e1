#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "common/io/detail/text_windows.h"
#include "common/table/table.h"

namespace trelmor {

// A CSV text to read: its size in bytes and its windows from any offset on. `from` is called
// from several threads at once.
struct CsvTextSource {
  size_t size = 0;
  std::function<std::unique_ptr<TextWindows>(size_t start)> from;
};

// Reads a CSV text in chunks of about `chunk_bytes` on the shared worker pool, with the same
// table as one pass from start to end gives: the same columns, types, cells and order of
// texts in each dictionary. Nothing when the text has a fault, which one pass then reports
// with its line. Throws ReadError when the text cannot be fetched, std::bad_alloc.
std::optional<Table> read_csv_in_chunks(const CsvTextSource& source, size_t chunk_bytes);

}  // namespace trelmor
