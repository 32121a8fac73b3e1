/*
 * Gathers cells by row positions that may include kNoRow, and keeps row counts within what such
 * positions can express.
 */
#include "common/table/row_gather.h"

#include <algorithm>
#include <string>

namespace trelmor {

Column take_or_missing(const Column& column, std::span<const uint32_t> rows) {
  const bool any_absent = std::find(rows.begin(), rows.end(), kNoRow) != rows.end();
  if (!any_absent) return column.take(rows);
  // There is no row 0 to substitute here, so the result is built directly as all missing.
  if (column.size() == 0) {
    // Keep the dictionary of an empty text column so that codes stay meaningful.
    if (column.type() == ColumnType::Text)
      return Column::texts(std::vector<uint32_t>(rows.size(), 0), column.shared_dictionary(),
                           std::vector<uint8_t>(rows.size(), 1));
    return Column::all_missing(rows.size(), column.type());
  }
  // take must not see kNoRow: {4, kNoRow, 2} is taken as {4, 0, 2}, and position 1 is then marked
  // missing.
  std::vector<uint32_t> safe(rows.begin(), rows.end());
  for (auto& r : safe)
    if (r == kNoRow) r = 0;
  Column out = column.take(safe);
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k] == kNoRow) out.set_missing(k);
  return out;
}

void check_row_limit(uint64_t rows, uint64_t limit, const char* what) {
  // UINT32_MAX itself means kNoRow, so that many rows are refused whatever the limit.
  if (rows > limit || rows >= UINT32_MAX)
    throw TableError(std::string(what) + " would give " + std::to_string(rows) +
                     " rows, more than the limit of " +
                     std::to_string(std::min<uint64_t>(limit, UINT32_MAX - 1)));
}

}  // namespace trelmor
