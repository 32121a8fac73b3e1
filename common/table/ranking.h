#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/table/table.h"

namespace trelmor {

// The n rows with the largest (smallest) values of a number column (int64 or float64),
// listed largest (smallest) first. Missing values are never selected, so fewer than n rows
// come back when fewer are present. Among equal values the earlier row is taken first and
// listed first. Throws TableError for an unknown or non-number column.
Table n_largest(const Table& table, size_t n, const std::string& column);
Table n_smallest(const Table& table, size_t n, const std::string& column);

struct SortKey {
  std::string column;
  bool ascending = true;
};

// Row positions of a stable sort by the keys, each in its own direction; values compare as
// compare_cells does, and missing values come last in either direction. Ties on every key
// keep their original order.
std::vector<uint32_t> sorted_row_order(const Table& table, const std::vector<SortKey>& keys);

Table sort_by(const Table& table, const std::vector<SortKey>& keys);
Table sort_by(const Table& table, const std::string& column, bool ascending = true);

}  // namespace trelmor
