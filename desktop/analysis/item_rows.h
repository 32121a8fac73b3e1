#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/table/column.h"

namespace trelmor::analysis {

// The rows of every distinct value ("item") of a column, found in one pass. Items come in
// order of first appearance, as distinct values do: a missing value is one item, placed
// where it first appears, and it matches no row, so its row list is empty.
struct ItemRows {
  std::vector<uint32_t> first_row;  // per item: the row where it first appears
  std::vector<uint8_t> missing;     // per item: 1 for the missing value
  std::vector<uint32_t> offsets;    // per item and one more: where its rows start in `rows`
  std::vector<uint32_t> rows;       // the rows of item k, ascending, at offsets[k] .. offsets[k+1]

  size_t count() const { return first_row.size(); }
  std::span<const uint32_t> rows_of(size_t item) const {
    return std::span<const uint32_t>(rows).subspan(offsets[item],
                                                   offsets[item + 1] - offsets[item]);
  }
};

ItemRows item_rows(const Column& column);

// out[k] = transform(values[rows[k]]) for every k: an item's values, in its rows' order.
// Fetches some rows ahead: an item's rows lie far apart in a large table, so each value read
// is a cache miss unless asked for early.
template <class Transform>
void gather_transformed(std::span<const double> values, std::span<const uint32_t> rows,
                        const Transform& transform, std::vector<double>& out) {
  constexpr size_t kAhead = 16;
  out.resize(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    if (k + kAhead < rows.size()) __builtin_prefetch(&values[rows[k + kAhead]]);
    out[k] = transform(values[rows[k]]);
  }
}

// The values at the given rows, in that order (for gathering an item's prices or quantities).
void gather(std::span<const double> values, std::span<const uint32_t> rows,
            std::vector<double>& out);

}  // namespace trelmor::analysis
