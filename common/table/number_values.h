#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "common/table/column.h"

namespace trelmor {

// Whether every present cell is a number or true/false: int64, float64 and bool columns,
// and mixed columns without texts or date-times.
bool holds_numbers(const Column& column);

// Throws TableError naming `operation` unless the column holds numbers (holds_numbers).
void require_numbers(const Column& column, std::string_view operation);

// The cells of a number column as fractional numbers, NaN where missing. A float64 column
// is read in place; other number columns are converted once. Throws as require_numbers.
// Not copyable: it may point into its own storage.
class NumberValues {
 public:
  NumberValues(const Column& column, std::string_view operation);
  NumberValues(const NumberValues&) = delete;
  NumberValues& operator=(const NumberValues&) = delete;

  double operator[](size_t row) const { return values_[row]; }
  size_t size() const { return values_.size(); }

 private:
  std::vector<double> converted_;
  std::span<const double> values_;
};

}  // namespace trelmor
