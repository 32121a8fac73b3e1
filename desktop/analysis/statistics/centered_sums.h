#pragma once

#include <span>

namespace trelmor::analysis {

// Sums of squares and cross-products about the means, the common ground of a regression
// and a correlation: sxx = Σ(x - x̄)², syy = Σ(y - ȳ)², sxy = Σ(x - x̄)(y - ȳ).
struct CenteredSums {
  double mean_x = 0;
  double mean_y = 0;
  double sxx = 0;
  double syy = 0;
  double sxy = 0;
};

// Two passes (means first), each sum compensated, so that large offsets such as prices
// near 1e6 do not eat the spread. Expects finite values of equal, non-zero length.
CenteredSums centered_sums(std::span<const double> x, std::span<const double> y);

// Whether every value is finite.
bool all_finite(std::span<const double> values);

// r = sxy / sqrt(sxx * syy), kept within [-1, 1] against rounding; 0 when either spread is 0.
double correlation_from_sums(const CenteredSums& s);

}  // namespace trelmor::analysis
