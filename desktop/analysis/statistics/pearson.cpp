/*
 * Reduces both samples to centred sums and derives r and its p-value from them. Input for which a
 * division or the t statistic would break down is settled by early returns first.
 */
#include "desktop/analysis/statistics/pearson.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "desktop/analysis/statistics/centered_sums.h"
#include "desktop/analysis/statistics/student_t.h"

namespace trelmor::analysis {

PearsonCorrelation pearson_correlation(std::span<const double> x, std::span<const double> y) {
  if (x.size() != y.size())
    throw std::invalid_argument("correlation needs two samples of equal length, got " +
                                std::to_string(x.size()) + " and " + std::to_string(y.size()));
  if (x.size() < 2) throw std::invalid_argument("correlation needs at least two pairs");

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (!all_finite(x) || !all_finite(y)) return {kNaN, kNaN};
  const CenteredSums s = centered_sums(x, y);
  if (s.sxx == 0 || s.syy == 0) return {kNaN, kNaN};

  // Zero degrees of freedom leave no t test, so the sign of sxy decides r.
  if (x.size() == 2) return {s.sxy > 0 ? 1.0 : -1.0, 1.0};
  const double r = correlation_from_sums(s);
  if (std::fabs(r) == 1) return {r, 0.0};
  const double df = static_cast<double>(x.size()) - 2;
  // For r = 0.6 and 18 pairs, df is 16 and t = 0.6 * sqrt(16 / 0.64) = 3.
  return {r, two_sided_t_p_value(r * std::sqrt(df / ((1 - r) * (1 + r))), df)};
}

}  // namespace trelmor::analysis
