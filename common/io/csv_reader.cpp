#include "common/io/csv_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/io/detail/column_builder.h"
#include "common/io/detail/csv_chunks.h"
#include "common/io/detail/csv_record_walk.h"
#include "common/io/detail/csv_rows.h"
#include "common/io/detail/file_bytes.h"
#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/text_windows.h"
#include "common/io/read_error.h"
#include "common/parallel/worker_pool.h"
#include "common/text/utf8.h"

namespace trelmor {

namespace {

// A file is read this much at a time: small enough to stay in the cache while it is split.
constexpr size_t kFileWindow = size_t{256} << 10;

bool reads_in_chunks(size_t text_bytes, const CsvReadOptions& options) {
  const unsigned threads = options.threads == 0 ? machine_thread_count() : options.threads;
  return threads > 1 && text_bytes > options.chunk_bytes;
}

// Reads a CSV text in one pass: `text` gives it from its start, `from(offset)` again from an
// offset on, for a second look at the first rows. Throws CsvFault.
template <typename TextFrom>
Table read_in_one_pass(TextWindows& text, size_t text_size, TextFrom from) {
  const CsvHeader header = read_csv_header(text);
  std::vector<ColumnBuilder> columns(header.names.size());
  CsvRows rows(columns, csv_row_limit(text_size, columns.size()));
  rows.read(text, SIZE_MAX, text_size);
  fill_number_texts(columns, [&] { return from(header.data_start); });
  Table table;
  for (size_t i = 0; i < columns.size(); ++i)
    table.set_column(header.names[i], columns[i].finish());
  return table;
}

// The message for a fault of `text`: invalid UTF-8 anywhere in it is named first.
ReadError read_error_for(std::string_view text, const std::string& name, const CsvFault& fault) {
  const size_t bad = find_invalid_utf8(text);
  if (bad != std::string_view::npos) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[bad]));
    return ReadError(name + ": line " + std::to_string(line_number_at(text, bad)) +
                     ": the text is not valid UTF-8 (byte " + byte + ")");
  }
  if (fault.offset == SIZE_MAX) return ReadError(name + ": " + fault.what);
  return ReadError(name + ": line " + std::to_string(line_number_at(text, fault.offset)) + ": " +
                   fault.what);
}

Table read_text_in_one_pass(std::string_view text, const std::string& name) {
  try {
    WholeTextWindows windows(text, 0);
    return read_in_one_pass(windows, text.size(), [text](size_t start) {
      return std::make_unique<WholeTextWindows>(text, start);
    });
  } catch (const CsvFault& fault) {
    throw read_error_for(text, name, fault);
  }
}

Table read_text(std::string_view text, const std::string& name, const CsvReadOptions& options) {
  if (reads_in_chunks(text.size(), options)) {
    const CsvTextSource source{text.size(), [text](size_t start) {
                                 return std::make_unique<WholeTextWindows>(text, start);
                               }};
    if (auto table = read_csv_in_chunks(source, options.chunk_bytes)) return std::move(*table);
  }
  return read_text_in_one_pass(text, name);
}

// What reading a file window by window came to.
struct WindowsOutcome {
  std::optional<Table> table;
  bool fault = false;  // a fault in its text, to be read as a whole for the message
};

// A regular file read window by window; no table when the file is something else or cannot
// be opened, or on a fault in its text: the caller then reads it as a whole.
WindowsOutcome read_file_in_windows(const std::filesystem::path& path, const std::string& name,
                                    size_t window_bytes, const CsvReadOptions& options) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return {};
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return {};
  const auto size = static_cast<size_t>(info.st_size);
  const auto from = [&](size_t start) {
    return std::make_unique<FileWindows>(fd.get(), name, size, start, window_bytes);
  };
  try {
    if (reads_in_chunks(size, options)) {
      auto table = read_csv_in_chunks(CsvTextSource{size, from}, options.chunk_bytes);
      return {std::move(table), !table.has_value()};
    }
    const auto text = from(0);
    return {read_in_one_pass(*text, size, from), false};
  } catch (const CsvFault&) {
    return {std::nullopt, true};
  }
}

}  // namespace

Table read_csv_text(std::string_view text, const std::string& source_name,
                    const CsvReadOptions& options) {
  try {
    return read_text(text, source_name, options);
  } catch (const std::bad_alloc&) {
    throw ReadError(source_name + ": there is not enough memory to read the file");
  }
}

Table read_csv_file_in_windows(const std::filesystem::path& path, size_t window_bytes,
                               const CsvReadOptions& options) {
  const std::string name = file_display_name(path);
  bool fault = false;
  try {
    WindowsOutcome outcome = read_file_in_windows(path, name, window_bytes, options);
    if (outcome.table) return std::move(*outcome.table);
    fault = outcome.fault;
  } catch (const std::bad_alloc&) {
    throw ReadError(name + ": there is not enough memory to read the file");
  }
  const FileBytes file(path);
  if (!fault) return read_csv_text(file.bytes(), file.name(), options);
  try {
    return read_text_in_one_pass(file.bytes(), file.name());
  } catch (const std::bad_alloc&) {
    throw ReadError(name + ": there is not enough memory to read the file");
  }
}

Table read_csv_file(const std::filesystem::path& path, const CsvReadOptions& options) {
  return read_csv_file_in_windows(path, kFileWindow, options);
}

}  // namespace trelmor
