/*
 * Derives slope, intercept, r and the slope's test from one set of centred sums. Input without a
 * usable slope throws, non-finite input gives NaN, and exact fits return before the t test, whose
 * divisors would be zero.
 */
#include "desktop/analysis/statistics/regression.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "desktop/analysis/statistics/centered_sums.h"
#include "desktop/analysis/statistics/student_t.h"

namespace trelmor::analysis {

namespace {

// A NaN anywhere makes this false, even in first place, so such an x goes on to the NaN result
// instead of throwing.
bool all_equal(std::span<const double> values) {
  for (double v : values)
    if (!(v == values[0])) return false;  // NaN equals nothing
  return true;
}

}  // namespace

LinearFit linear_regression(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size())
    throw std::invalid_argument("linear regression needs x and y of equal length, got " +
                                std::to_string(x.size()) + " and " + std::to_string(y.size()));
  if (x.size() < 2) throw std::invalid_argument("linear regression needs at least two points");
  // Must precede the finiteness check: x values that are all the same infinity throw here rather
  // than return NaN.
  if (all_equal(x))
    throw std::invalid_argument("cannot fit a linear regression when all x values are identical");

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!all_finite(x) || !all_finite(y)) return {kNaN, kNaN, kNaN, kNaN, kNaN};

  const CenteredSums s = centered_sums(x, y);
  // For example, 0 and 1e-200 differ, yet their squared deviations underflow to 0.
  if (s.sxx == 0)  // distinct x whose differences vanish when squared
    throw std::invalid_argument(
        "cannot fit a linear regression: the x values have no measurable spread");

  LinearFit fit{};
  fit.slope = s.sxy / s.sxx;
  fit.intercept = s.mean_y - fit.slope * s.mean_x;
  fit.r = correlation_from_sums(s);

  const double df = static_cast<double>(x.size()) - 2;
  if (df == 0) {
    // Two points: the line goes through both, so there is nothing left to test.
    fit.p_value = fit.r == 0 ? 1.0 : 0.0;
    fit.slope_stderr = 0;
    return fit;
  }
  if (std::fabs(fit.r) == 1) {
    fit.p_value = 0;
    fit.slope_stderr = 0;
    return fit;
  }
  // The share of syy the line leaves over, above zero because |r| = 1 has returned.
  const double unexplained = (1 - fit.r) * (1 + fit.r);
  fit.p_value = two_sided_t_p_value(fit.r * std::sqrt(df / unexplained), df);
  // With r = 0.6, syy = 100, sxx = 4 and df = 16 this is sqrt(64 / 4 / 16) = 1.
  fit.slope_stderr = std::sqrt(unexplained * s.syy / s.sxx / df);
  return fit;
}

}  // namespace trelmor::analysis
