// Feeds arbitrary bytes to the XLSX reader: it must either give a consistent table or
// end in a ReadError.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const trelmor::Table table = trelmor::read_xlsx_bytes(bytes, "fuzz.xlsx");
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < table.column_count(); ++i) {
      const trelmor::Column& column = table.column(i);
      if (column.size() != table.row_count()) __builtin_trap();
      if (table.name(i).text.empty() || !names.insert(table.name(i).text).second) __builtin_trap();
      for (size_t r = 0; r < column.size() && r < 64; ++r) (void)column.cell(r);
    }
  } catch (const trelmor::ReadError&) {
  }
  return 0;
}
