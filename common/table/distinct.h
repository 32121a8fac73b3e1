#pragma once

#include <cstdint>
#include <vector>

#include "common/table/column.h"

namespace trelmor {

// The distinct values of a column in order of first appearance, as a column of the same
// type. Values are equal as compare_cells sees them (in a mixed column 1 and 1.0 are one
// value; the first spelling is kept). A missing value counts as one distinct value and
// stays where it first appears.
Column distinct_values(const Column& column);

// Equality for filtering rows by a value: as compare_cells sees it, except that a missing
// cell equals nothing, not even another missing cell.
bool cells_equal(const Cell& a, const Cell& b);

// Per row 1 where the cell equals value (cells_equal), else 0. A missing value matches
// no row.
std::vector<uint8_t> rows_equal_to(const Column& column, const Cell& value);

}  // namespace trelmor
