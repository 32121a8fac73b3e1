/*
 * Fits the line in two passes over y, first for its mean, then for the centred products.
 */
#include "desktop/analysis/statistics/line_fit.h"

#include <stdexcept>

#include "common/table/compensated_sum.h"

namespace trelmor::analysis {

LineFit least_squares_line(std::span<const double> y) {
  const size_t n = y.size();
  if (n < 2) throw std::invalid_argument("a straight-line fit needs at least two values");
  CompensatedSum sum;
  for (double v : y) sum.add(v);
  const double mean_y = sum.value() / static_cast<double>(n);
  // Mean of 0 .. n - 1. For n = 4 it is 1.5, dx runs from -1.5 to 1.5 and sxx is 5.
  const double mean_x = static_cast<double>(n - 1) / 2;
  CompensatedSum sxy, sxx;
  for (size_t i = 0; i < n; ++i) {
    const double dx = static_cast<double>(i) - mean_x;
    sxy.add(dx * (y[i] - mean_y));
    sxx.add(dx * dx);
  }
  const double slope = sxy.value() / sxx.value();
  return {slope, mean_y - slope * mean_x};
}

}  // namespace trelmor::analysis
