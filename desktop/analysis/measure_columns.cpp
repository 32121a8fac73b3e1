#include "desktop/analysis/measure_columns.h"

#include <cmath>

#include "common/table/coercion.h"
#include "common/table/compensated_sum.h"

namespace trelmor::analysis {

std::vector<double> numbers_or_zero(const Column& column) {
  const Column numeric = to_numeric(column);
  std::vector<double> out(numeric.size(), 0.0);
  for (size_t i = 0; i < out.size(); ++i)
    if (!numeric.is_missing(i)) out[i] = numeric.number_at(i);
  return out;
}

double column_sum(const Column& column) {
  CompensatedSum sum;
  for (size_t i = 0; i < column.size(); ++i)
    if (!column.is_missing(i)) sum.add(column.number_at(i));
  return sum.value();
}

double column_mean(const Column& column) {
  CompensatedSum sum;
  size_t n = 0;
  for (size_t i = 0; i < column.size(); ++i) {
    if (column.is_missing(i)) continue;
    sum.add(column.number_at(i));
    ++n;
  }
  return n == 0 ? std::nan("") : sum.value() / static_cast<double>(n);
}

double sample_std(std::span<const double> values) {
  CompensatedSum sum;
  size_t n = 0;
  for (double v : values) {
    if (std::isnan(v)) continue;
    sum.add(v);
    ++n;
  }
  if (n < 2) return std::nan("");
  const double mean = sum.value() / static_cast<double>(n);
  CompensatedSum squares;
  for (double v : values) {
    if (std::isnan(v)) continue;
    squares.add((v - mean) * (v - mean));
  }
  return std::sqrt(squares.value() / static_cast<double>(n - 1));
}

}  // namespace trelmor::analysis
