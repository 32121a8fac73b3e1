/*
 * Builds a grid of aggregates in two stages. The table is grouped by row key, by column key and by
 * both together; the values are aggregated once over the pairs, and each result is then placed by
 * its row group and column group. Both size limits are checked before the grid of pair numbers is
 * allocated.
 */
#include "common/table/pivot.h"

#include <set>

#include "common/table/row_gather.h"
#include "common/text/message_text.h"

namespace trelmor {

namespace {

constexpr size_t kMaxPivotColumns = 16'384;
constexpr size_t kMaxPivotCells = 20'000'000;

// Different key values can give the same text, such as true and the text "True" in a mixed column;
// pivot refuses such a pair.
ColumnName name_for(const Cell& c) {
  if (auto* i = std::get_if<int64_t>(&c)) return ColumnName::numeric(static_cast<double>(*i));
  if (auto* d = std::get_if<double>(&c)) return ColumnName::numeric(*d);
  if (auto* b = std::get_if<bool>(&c)) return ColumnName(*b ? "True" : "False");
  if (auto* s = std::get_if<std::string>(&c)) return ColumnName(*s);
  if (auto* t = std::get_if<DateTime>(&c))
    return ColumnName(floor_to_day(*t) == *t ? format_iso_date(*t) : format_iso_seconds(*t));
  return ColumnName("");
}

}  // namespace

Table pivot(const Table& table, const std::string& row_key, const std::string& column_key,
            const std::string& value, Aggregate kind) {
  const Column& values = table.column(value);
  const Grouping rows = group_rows(table, {row_key});
  const Grouping cols = group_rows(table, {column_key});
  if (cols.group_count() > kMaxPivotColumns)
    throw TableError("the pivot would have " + std::to_string(cols.group_count()) +
                     " columns, more than " + std::to_string(kMaxPivotColumns));
  // Counts grid positions whether filled or not: 10,000 row keys by 3,000 column keys make
  // 30,000,000 and are refused, however few pairs occur.
  if (cols.group_count() * rows.group_count() > kMaxPivotCells)
    throw TableError("the pivot would have " +
                     std::to_string(cols.group_count() * rows.group_count()) +
                     " cells, more than " + std::to_string(kMaxPivotCells));

  // Aggregate per present (row, column) pair, then scatter the pairs into the grid.
  const Grouping pairs = group_rows(table, {row_key, column_key});
  const Column cells = aggregate(pairs, values, kind);
  const size_t width = cols.group_count();
  // Indexed by column group, then row group. Combinations that never occur keep kNoRow, which
  // take_or_missing turns into missing cells.
  std::vector<std::vector<uint32_t>> pair_at(width,
                                             std::vector<uint32_t>(rows.group_count(), kNoRow));
  for (uint32_t p = 0; p < pairs.group_count(); ++p) {
    // All rows of a pair share both keys, so its first row is enough to find the two groups.
    const uint32_t first = pairs.first_row[p];
    pair_at[cols.group_of_row[first]][rows.group_of_row[first]] = p;
  }

  Table out = rows.keys;
  // Starts with the row key's name, because a value column of that name would replace the key
  // column in set_column.
  std::set<std::string> names = {row_key};
  const Column& col_values = cols.keys.column(0);
  for (size_t c = 0; c < width; ++c) {
    const ColumnName name = name_for(col_values.cell(c));
    if (!names.insert(name.text).second)
      throw TableError("the pivot would make two columns named " + quoted_name(name.text));
    out.set_column(name, take_or_missing(cells, pair_at[c]));
  }
  return out;
}

}  // namespace trelmor
