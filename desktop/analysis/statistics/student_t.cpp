#include "desktop/analysis/statistics/student_t.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <limits>

namespace trelmor::analysis {

double two_sided_t_p_value(double t, double degrees_of_freedom) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  if (std::isnan(t) || !(degrees_of_freedom > 0)) return kNaN;
  if (std::isinf(t)) return 0.0;
  // Computed in double throughout: promoting to long double costs about twice the time for
  // precision that a p-value does not need.
  using DoublePolicy = boost::math::policies::policy<boost::math::policies::promote_double<false>>;
  const boost::math::students_t_distribution<double, DoublePolicy> dist(degrees_of_freedom);
  return 2.0 * boost::math::cdf(boost::math::complement(dist, std::fabs(t)));
}

}  // namespace trelmor::analysis
