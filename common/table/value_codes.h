#pragma once

#include <cstdint>
#include <vector>

#include "common/table/column.h"

namespace trelmor {

// Small integers standing for the values of a column, the common ground of grouping,
// sorting, distinct values and joins. Values are equal as compare_cells sees them; text
// columns work on dictionary codes, so each distinct text is looked at once.

constexpr uint32_t kMissingCode = UINT32_MAX;

// Per row the id of its value, ids handed out in order of first appearance.
struct ValueCodes {
  std::vector<uint32_t> code;       // per row; kMissingCode for a missing cell
  std::vector<uint32_t> first_row;  // per id: the row where the value first appears
  size_t first_missing_row = SIZE_MAX;
  size_t distinct() const { return first_row.size(); }
};

ValueCodes code_values(const Column& column);

// Per row the dense ascending rank of its value (0 = smallest; equal values share a rank).
struct ValueRanks {
  std::vector<uint32_t> rank;  // per row; kMissingCode for a missing cell
  uint32_t distinct = 0;       // ranks run 0 .. distinct-1
};

ValueRanks rank_values(const Column& column);

// Dense ranks of the row-wise pairs (major, minor) in lexicographic order; a row missing
// in either is missing. Used to build multi-column keys one column at a time.
ValueRanks combine_ranks(const ValueRanks& major, const ValueRanks& minor);

// Ranks for ordering rows: descending order reverses the present ranks, and missing cells
// get the rank after every value in either direction, so nothing is missing any more.
ValueRanks ranks_with_missing_last(const ValueRanks& ranks, bool ascending);

// Row positions ordered by rank, stable (a counting sort); rows with a missing rank are
// left out.
std::vector<uint32_t> rows_in_rank_order(const ValueRanks& ranks);

}  // namespace trelmor
