#pragma once

#include <span>

namespace trelmor::analysis {

struct PearsonCorrelation {
  double r;        // within [-1, 1]
  double p_value;  // two-sided, for r = 0, from the t statistic with n - 2 degrees of freedom
};

// Pearson's correlation of two samples.
//   - Throws std::invalid_argument when the lengths differ or there are fewer than two pairs.
//   - r and the p-value are NaN when any value is infinite or NaN, or when either sample is
//     constant (the correlation is undefined).
//   - Two pairs always lie on a line: r is +1 or -1 and the p-value is 1 (no evidence).
//   - With more pairs, |r| = 1 gives a p-value of 0.
PearsonCorrelation pearson_correlation(std::span<const double> x, std::span<const double> y);

}  // namespace trelmor::analysis
