// Feeds arbitrary bytes to the CSV reader. A ReadError is a normal outcome; any other
// exception, a crash or a broken table is a bug. The same bytes read from a file a few bytes
// at a time must give the same table or the same error. Short inputs also check that the
// quick number scan agrees with parse_number, and parse_number with strtod. Read in tiny
// chunks on several threads, they must give exactly the single pass's table, dictionary order
// included, or its error.
#include <unistd.h>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/io/csv_reader.h"
#include "common/io/read_error.h"
#include "common/text/number_scan.h"
#include "common/text/utf8.h"
#include "fuzz/table_outcome.h"

namespace {

using trelmor::fuzz_support::Outcome;
using trelmor::fuzz_support::outcome_of;
using trelmor::fuzz_support::same_tables;

void require(bool ok) {
  if (!ok) __builtin_trap();
}

void check_number_scan(std::string_view text) {
  const auto quick = trelmor::scan_number(text);
  const auto reference = trelmor::parse_number(text);
  require(quick.has_value() == reference.has_value());
  if (!quick) return;
  require(quick->is_whole == reference->is_whole && quick->whole == reference->whole);
  require(std::bit_cast<uint64_t>(quick->value) == std::bit_cast<uint64_t>(reference->value));
  // A fraction is the C library's correctly rounding strtod, underflow to a signed zero and
  // overflow to infinity included; a whole number is an int64, where -0 is 0.
  if (reference->is_whole) return;
  const size_t begin = text.find_first_not_of(" \t");
  const std::string trimmed(text.substr(begin, text.find_last_not_of(" \t") + 1 - begin));
  const double library = std::strtod(trimmed.c_str(), nullptr);
  require(std::bit_cast<uint64_t>(library) == std::bit_cast<uint64_t>(reference->value));
}

size_t line_breaks(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++n;
  return n;
}

void check_table(const trelmor::Table& table, std::string_view text) {
  require(table.column_count() >= 1);
  require(table.row_count() <= line_breaks(text) + 1);
  std::unordered_set<std::string> names;
  for (size_t c = 0; c < table.column_count(); ++c) {
    require(!table.name(c).text.empty() && names.insert(table.name(c).text).second);
    const trelmor::Column& column = table.column(c);
    require(column.size() == table.row_count());
    require(column.type() == trelmor::ColumnType::Int64 ||
            column.type() == trelmor::ColumnType::Float64 ||
            column.type() == trelmor::ColumnType::Text);
    if (column.type() != trelmor::ColumnType::Text) continue;
    const auto& dictionary = column.dictionary();
    for (size_t r = 0; r < column.size(); ++r)
      require(column.is_missing(r) || column.text_codes()[r] < dictionary.size());
    for (const auto& value : dictionary.values())
      require(trelmor::find_invalid_utf8(value) == std::string_view::npos);
  }
}

// A file named fuzz.csv in a folder of this process's own, removed at exit.
class ScratchFile {
 public:
  ScratchFile()
      : folder_(std::filesystem::temp_directory_path() /
                ("trelmor-fuzz-csv-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path path() const { return folder_ / "fuzz.csv"; }

 private:
  std::filesystem::path folder_;
};

const std::filesystem::path& scratch_file() {
  static const ScratchFile file;
  static const std::filesystem::path path = file.path();
  return path;
}

void check_windows_agree(std::string_view text, const Outcome& whole) {
  {
    std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const size_t window = text.empty() ? 1 : 1 + static_cast<unsigned char>(text[0]) % 32;
  const Outcome windowed =
      outcome_of([&] { return trelmor::read_csv_file_in_windows(scratch_file(), window); });
  require(windowed.error == whole.error && windowed.table.has_value() == whole.table.has_value());
  if (whole.table) require(same_tables(*whole.table, *windowed.table));
}

void check_chunks_agree(std::string_view text, const Outcome& single) {
  trelmor::CsvReadOptions options;
  options.chunk_bytes = text.size() < 2 ? 1 : 1 + static_cast<unsigned char>(text[1]) % 48;
  options.threads = 2;
  const Outcome chunked =
      outcome_of([&] { return trelmor::read_csv_text(text, "fuzz.csv", options); });
  require(chunked.error == single.error && chunked.table.has_value() == single.table.has_value());
  if (single.table) require(same_tables(*single.table, *chunked.table));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size <= 64) check_number_scan(text);
  // A ReadError is bad input, reported as it should be.
  trelmor::CsvReadOptions single_pass;
  single_pass.threads = 1;
  const Outcome whole =
      outcome_of([&] { return trelmor::read_csv_text(text, "fuzz.csv", single_pass); });
  if (whole.table) check_table(*whole.table, text);
  check_chunks_agree(text, whole);
  check_windows_agree(text, whole);
  return 0;
}
