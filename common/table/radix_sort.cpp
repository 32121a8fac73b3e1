/*
 * Orders rows stably by counting: occurrences of each digit or rank are summed into start
 * positions, and rows are then placed in input order, which keeps ties in place. radix_sort_by_key
 * repeats this from the lowest digit up, while counting_sort_rows needs one round.
 */
#include "common/table/radix_sort.h"

#include <array>

namespace trelmor {

void radix_sort_by_key(std::vector<KeyedRow>& rows) {
  constexpr int kBits = 11;
  // Rounds up: 74 / 11 gives 6 passes, the last covering the 9 bits left over.
  constexpr int kPasses = (64 + kBits - 1) / kBits;
  constexpr size_t kBuckets = size_t{1} << kBits;
  if (rows.size() < 2) return;
  // All digit histograms in one read.
  std::vector<std::array<uint32_t, kBuckets>> counts(kPasses);
  for (auto& c : counts) c.fill(0);
  for (const auto& r : rows)
    for (int p = 0; p < kPasses; ++p) ++counts[p][(r.key >> (p * kBits)) & (kBuckets - 1)];
  std::vector<KeyedRow> buffer(rows.size());
  // A pass only reorders rows, so the histograms taken beforehand stay valid for later passes.
  for (int p = 0; p < kPasses; ++p) {
    auto& c = counts[p];
    const uint64_t digit0 = (rows[0].key >> (p * kBits)) & (kBuckets - 1);
    if (c[digit0] == rows.size()) continue;  // every key has this digit
    uint32_t sum = 0;
    for (auto& x : c) {
      const uint32_t here = x;
      x = sum;
      sum += here;
    }
    for (const auto& r : rows) buffer[c[(r.key >> (p * kBits)) & (kBuckets - 1)]++] = r;
    // Each pass ends with its result in rows, so skipped passes need no copying back.
    rows.swap(buffer);
  }
}

std::vector<uint32_t> counting_sort_rows(const std::vector<uint32_t>& rows,
                                         const std::vector<uint32_t>& rank_of_row,
                                         uint32_t rank_count) {
  std::vector<uint32_t> start(size_t{rank_count} + 1, 0);
  for (uint32_t r : rows) ++start[rank_of_row[r] + 1];
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<uint32_t> out(rows.size());
  // Rows {5, 3, 8} with ranks 1, 0, 1 come out as {3, 5, 8}.
  for (uint32_t r : rows) out[start[rank_of_row[r]]++] = r;
  return out;
}

}  // namespace trelmor
