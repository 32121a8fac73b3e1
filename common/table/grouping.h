#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/table/table.h"

namespace trelmor {

constexpr uint32_t kNoGroup = UINT32_MAX;

// Rows split into groups by the values of one or more key columns.
//
// There is one group per distinct combination of non-missing key values, numbered in
// ascending key order: by the first key, then the second, and so on. Values compare as
// compare_cells does: numbers by value across int64, float64 and true/false (1 and 1.0
// are one key), texts by bytes (UTF-8 code point order, so "Zeta" < "alpha" < "Банан"),
// date-times by moment; in a mixed column numbers < date-times < texts. A row with any
// key missing belongs to no group (kNoGroup).
//
// Built by hashing and ranking: texts are ranked once per distinct dictionary entry and
// the rows are then grouped on ranks, never compared as texts.
struct Grouping {
  std::vector<uint32_t> group_of_row;  // per row: group id or kNoGroup
  std::vector<uint32_t> first_row;     // per group: its first row
  // One row per group, in group order: the key columns with their names and types, each
  // cell taken from the group's first row.
  Table keys;

  size_t group_count() const { return first_row.size(); }
};

// Throws TableError for an empty key list, a repeated key or an unknown column.
Grouping group_rows(const Table& table, const std::vector<std::string>& keys);

}  // namespace trelmor
