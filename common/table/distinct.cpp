/*
 * Finds distinct values and matches rows against one value, leaving the notion of equality to
 * code_values and views_equal. Text columns are matched by dictionary code, other types cell by
 * cell.
 */
#include "common/table/distinct.h"

#include <algorithm>

#include "common/table/cell_view.h"
#include "common/table/value_codes.h"

namespace trelmor {

Column distinct_values(const Column& column) {
  const ValueCodes codes = code_values(column);
  std::vector<uint32_t> rows = codes.first_row;
  if (codes.first_missing_row != SIZE_MAX) {
    // The binary search needs rows in ascending order, and inserting at its result keeps them so:
    // {0, 2, 5} with a first missing row 3 becomes {0, 2, 3, 5}.
    const auto at = std::lower_bound(rows.begin(), rows.end(), codes.first_missing_row);
    rows.insert(at, static_cast<uint32_t>(codes.first_missing_row));
  }
  return column.take(rows);
}

bool cells_equal(const Cell& a, const Cell& b) { return views_equal(view_of(a), view_of(b)); }

std::vector<uint8_t> rows_equal_to(const Column& column, const Cell& value) {
  std::vector<uint8_t> out(column.size(), 0);
  const CellView target = view_of(value);
  if (target.kind == CellView::Kind::Missing) return out;
  if (column.type() == ColumnType::Text) {
    // One dictionary look-up, then code comparisons.
    if (target.kind != CellView::Kind::Text) return out;
    const uint32_t code = column.dictionary().find(target.text);
    if (code == TextDictionary::kNotFound) return out;
    const auto& codes = column.text_codes();
    // The mask must be tested too, since missing rows hold code 0, which may also be the code
    // sought.
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = (!column.is_missing(i) && codes[i] == code) ? 1 : 0;
    return out;
  }
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = views_equal(view_cell(column, i), target) ? 1 : 0;
  return out;
}

}  // namespace trelmor
