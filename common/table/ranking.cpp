/*
 * Selects or orders rows by computing lists of row positions, which take_rows finally turns into a
 * table. The n largest or smallest come from a partial sort of one number column's present rows.
 * Full sorting instead turns each key column into integer ranks and folds them into one rank per
 * row, so several keys and directions need a single final ordering.
 */
#include "common/table/ranking.h"

#include <algorithm>
#include <numeric>

#include "common/table/value_codes.h"

namespace trelmor {

namespace {

// Partial selection on row positions with a total order: value first, then row position.
template <class Less>
std::vector<uint32_t> select_rows(const Column& col, size_t n, Less value_less) {
  // Leaving out missing rows first also keeps NaN away from the comparisons, where it would break
  // the strict ordering that partial_sort requires.
  std::vector<uint32_t> rows;
  rows.reserve(col.size() - col.missing_count());
  for (size_t i = 0; i < col.size(); ++i)
    if (!col.is_missing(i)) rows.push_back(static_cast<uint32_t>(i));
  // partial_sort is not stable, so the row position has to settle ties: for the values 7, 9, 9 and
  // n = 1, the largest is row 1, not row 2.
  auto before = [&](uint32_t a, uint32_t b) {
    if (value_less(a, b)) return true;
    if (value_less(b, a)) return false;
    return a < b;
  };
  // Without the clamp, an n above the number of present rows would put the middle iterator past
  // the end.
  n = std::min(n, rows.size());
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(n), rows.end(),
                    before);
  rows.resize(n);
  return rows;
}

Table extreme_rows(const Table& table, size_t n, const std::string& column, bool largest) {
  const Column& col = table.column(column);
  std::vector<uint32_t> rows;
  if (col.type() == ColumnType::Int64) {
    const auto& v = col.int64_values();
    rows = largest ? select_rows(col, n, [&](uint32_t a, uint32_t b) { return v[a] > v[b]; })
                   : select_rows(col, n, [&](uint32_t a, uint32_t b) { return v[a] < v[b]; });
  } else if (col.type() == ColumnType::Float64) {
    const auto& v = col.float64_values();
    rows = largest ? select_rows(col, n, [&](uint32_t a, uint32_t b) { return v[a] > v[b]; })
                   : select_rows(col, n, [&](uint32_t a, uint32_t b) { return v[a] < v[b]; });
  } else {
    // Bool and mixed columns are refused as well, even when a mixed one holds only numbers.
    throw TableError(std::string(largest ? "n_largest" : "n_smallest") +
                     " needs a number column; \"" + column + "\" holds " +
                     std::string(column_type_name(col.type())));
  }
  return table.take_rows(rows);
}

}  // namespace

Table n_largest(const Table& table, size_t n, const std::string& column) {
  return extreme_rows(table, n, column, true);
}

Table n_smallest(const Table& table, size_t n, const std::string& column) {
  return extreme_rows(table, n, column, false);
}

std::vector<uint32_t> sorted_row_order(const Table& table, const std::vector<SortKey>& keys) {
  if (keys.empty()) throw TableError("sorting needs at least one key column");
  ValueRanks order =
      ranks_with_missing_last(rank_values(table.column(keys[0].column)), keys[0].ascending);
  // Keys are folded in from the most to the least significant, so a later key only separates rows
  // that the earlier ones leave tied.
  for (size_t k = 1; k < keys.size(); ++k)
    order = combine_ranks(order, ranks_with_missing_last(rank_values(table.column(keys[k].column)),
                                                         keys[k].ascending));
  return rows_in_rank_order(order);
}

Table sort_by(const Table& table, const std::vector<SortKey>& keys) {
  return table.take_rows(sorted_row_order(table, keys));
}

Table sort_by(const Table& table, const std::string& column, bool ascending) {
  return sort_by(table, {SortKey{column, ascending}});
}

}  // namespace trelmor
