#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace trelmor {

struct KeyedRow {
  uint64_t key;
  uint32_t row;
};

// Sorts by key, stably, in linear time (least-significant-digit radix sort, 11-bit digits;
// digits that every key shares are skipped).
void radix_sort_by_key(std::vector<KeyedRow>& rows);

// The given rows reordered stably by rank_of_row[row] (each below rank_count).
std::vector<uint32_t> counting_sort_rows(const std::vector<uint32_t>& rows,
                                         const std::vector<uint32_t>& rank_of_row,
                                         uint32_t rank_count);

}  // namespace trelmor
