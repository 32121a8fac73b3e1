#pragma once

#include <cstdint>
#include <string_view>

#include "common/table/column.h"

namespace trelmor {

// A non-owning look at one cell, so that cells of different columns (and of different
// dictionaries) can be hashed and compared without building a Cell.
struct CellView {
  enum class Kind : uint8_t { Missing, Number, DateTime, Text };
  Kind kind = Kind::Missing;
  bool is_whole = false;  // Number held as int64
  int64_t whole = 0;      // Number when is_whole; DateTime micros
  double number = 0;      // Number (also for whole and true/false values)
  std::string_view text;  // Text; points into the column
};

CellView view_cell(const Column& column, size_t row);
// The view of a free cell, which must outlive it; a NaN number is missing.
CellView view_of(const Cell& cell);

// Value equality as compare_cells sees it: numbers by value across int64, float64 and
// true/false (1 == 1.0), texts by bytes, date-times by moment. Missing equals nothing.
bool views_equal(const CellView& a, const CellView& b);
// The order of compare_cells: numbers < date-times < texts < missing.
int compare_views(const CellView& a, const CellView& b);
// Equal views hash equally.
uint64_t hash_view(const CellView& v);

// A strong 64-bit mix (splitmix64 finaliser) for integer keys.
inline uint64_t mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace trelmor
