/*
 * Turns key columns into row groups by ranking each column, folding the ranks together from the
 * first key on, and using the combined rank as group id.
 */
#include "common/table/grouping.h"

#include <set>

#include "common/table/value_codes.h"

namespace trelmor {

Grouping group_rows(const Table& table, const std::vector<std::string>& keys) {
  if (keys.empty()) throw TableError("grouping needs at least one key column");
  std::set<std::string> seen;
  for (const auto& k : keys) {
    (void)table.column(k);  // throws for an unknown column
    if (!seen.insert(k).second) throw TableError("key column \"" + k + "\" is given twice");
  }

  ValueRanks ranks = rank_values(table.column(keys[0]));
  for (size_t k = 1; k < keys.size(); ++k)
    ranks = combine_ranks(ranks, rank_values(table.column(keys[k])));

  Grouping g;
  g.group_of_row = std::move(ranks.rank);
  g.first_row.assign(ranks.distinct, kNoGroup);
  // kNoGroup doubles as "not set yet", so only the first row of a group is recorded: groups {1, 0,
  // kNoGroup, 1} give first_row {1, 0}.
  for (size_t i = 0; i < g.group_of_row.size(); ++i) {
    const uint32_t grp = g.group_of_row[i];
    if (grp != kNoGroup && g.first_row[grp] == kNoGroup)
      g.first_row[grp] = static_cast<uint32_t>(i);
  }
  g.keys = table.select_columns(keys).take_rows(g.first_row);
  return g;
}

}  // namespace trelmor
