#pragma once

#include <span>

namespace trelmor::analysis {

// Least-squares straight line y = intercept + slope * x with the usual test of the slope.
struct LinearFit {
  double slope;
  double intercept;
  double r;             // Pearson correlation of x and y, within [-1, 1]
  double p_value;       // two-sided, t test of slope = 0 with n - 2 degrees of freedom
  double slope_stderr;  // standard error of the slope
};

// Fits y on x.
//   - Throws std::invalid_argument when the lengths differ, when there are fewer than two
//     points, or when all x compare equal (no slope exists; all minus infinity counts).
//   - Returns every field NaN, without throwing, when any x or y is infinite or NaN.
//   - All y equal: slope 0, r 0, p-value 1, standard error 0.
//   - A perfect fit (|r| = 1), two distinct-y points included, has p-value 0 and standard
//     error 0; two points with equal y have r 0 and p-value 1.
LinearFit linear_regression(std::span<const double> x, std::span<const double> y);

}  // namespace trelmor::analysis
