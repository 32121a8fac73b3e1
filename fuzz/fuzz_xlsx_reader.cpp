// Feeds arbitrary bytes to the XLSX reader: it must either give a consistent table or
// end in a ReadError. Read threaded with the quick scanner, in small pieces and batches, the
// bytes must give exactly the table or the error of reading in turn with expat alone, with
// and without the sheet handler's shortcut through the usual cells.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "fuzz/table_outcome.h"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

void check_table(const trelmor::Table& table) {
  std::unordered_set<std::string> names;
  for (size_t i = 0; i < table.column_count(); ++i) {
    const trelmor::Column& column = table.column(i);
    require(column.size() == table.row_count());
    require(!table.name(i).text.empty() && names.insert(table.name(i).text).second);
    for (size_t r = 0; r < column.size() && r < 64; ++r) (void)column.cell(r);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using trelmor::fuzz_support::outcome_of;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const trelmor::XlsxLimits limits;
  // A piece size from the last byte, which a zip's end record rarely needs exact.
  const size_t piece = size == 0 ? 1 : 1 + data[size - 1] % 64;

  const auto in_turn = outcome_of([&] {
    return trelmor::read_xlsx_bytes(bytes, "fuzz.xlsx", limits,
                                    {.threaded = false, .quick_scan = false, .chunk_bytes = piece});
  });
  if (in_turn.table) check_table(*in_turn.table);
  const auto threaded = outcome_of([&] {
    return trelmor::read_xlsx_bytes(
        bytes, "fuzz.xlsx", limits,
        {.threaded = true, .quick_scan = true, .chunk_bytes = piece, .batch_bytes = 1 + piece % 7});
  });
  require(threaded.error == in_turn.error &&
          threaded.table.has_value() == in_turn.table.has_value());
  if (in_turn.table) require(trelmor::fuzz_support::same_tables(*in_turn.table, *threaded.table));
  // The quick scanner's events alone, without the sheet's shortcut through the usual cells.
  const auto no_shortcut = outcome_of([&] {
    return trelmor::read_xlsx_bytes(
        bytes, "fuzz.xlsx", limits,
        {.threaded = false, .quick_scan = true, .cell_shortcut = false, .chunk_bytes = piece});
  });
  require(no_shortcut.error == in_turn.error &&
          no_shortcut.table.has_value() == in_turn.table.has_value());
  if (in_turn.table)
    require(trelmor::fuzz_support::same_tables(*in_turn.table, *no_shortcut.table));
  return 0;
}
