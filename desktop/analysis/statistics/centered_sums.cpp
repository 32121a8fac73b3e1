/*
 * Reduces paired samples to means and centred sums, then turns those sums into a correlation. The
 * loops run to x's length, so y must be at least as long.
 */
#include "desktop/analysis/statistics/centered_sums.h"

#include <algorithm>
#include <cmath>

#include "common/table/compensated_sum.h"

namespace trelmor::analysis {

CenteredSums centered_sums(std::span<const double> x, std::span<const double> y) {
  CompensatedSum sum_x, sum_y;
  for (size_t i = 0; i < x.size(); ++i) {
    sum_x.add(x[i]);
    sum_y.add(y[i]);
  }
  CenteredSums s;
  const double n = static_cast<double>(x.size());
  s.mean_x = sum_x.value() / n;
  s.mean_y = sum_y.value() / n;
  CompensatedSum sxx, syy, sxy;
  for (size_t i = 0; i < x.size(); ++i) {
    // For x = 1, 2, 3 and y = 2, 4, 6 the means are 2 and 4, giving sxx 2, syy 8, sxy 4 and r = 4
    // / sqrt(16) = 1.
    const double dx = x[i] - s.mean_x;
    const double dy = y[i] - s.mean_y;
    sxx.add(dx * dx);
    syy.add(dy * dy);
    sxy.add(dx * dy);
  }
  s.sxx = sxx.value();
  s.syy = syy.value();
  s.sxy = sxy.value();
  return s;
}

bool all_finite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

double correlation_from_sums(const CenteredSums& s) {
  const double denominator = std::sqrt(s.sxx * s.syy);
  // A constant series would otherwise lead to 0 / 0.
  if (denominator == 0) return 0.0;
  return std::clamp(s.sxy / denominator, -1.0, 1.0);
}

}  // namespace trelmor::analysis
