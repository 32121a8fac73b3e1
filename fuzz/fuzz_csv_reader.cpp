// Feeds arbitrary bytes to the CSV reader. A ReadError is a normal outcome; any other
// exception, a crash or a broken table is a bug. Short inputs also check that the quick
// number scan agrees with parse_number.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "common/io/csv_reader.h"
#include "common/io/read_error.h"
#include "common/text/number_scan.h"
#include "common/text/utf8.h"

namespace {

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (size <= 64) check_number_scan(text);
  try {
    check_table(trelmor::read_csv_text(text, "fuzz.csv"), text);
  } catch (const trelmor::ReadError&) {
    // Bad input, reported as it should be.
  }
  return 0;
}
