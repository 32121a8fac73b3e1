/*
 * Computes row-to-row figures through NumberValues, where missing cells read as NaN. Outputs start
 * as all NaN, so only rows with a result are written.
 */
#include "common/table/series_ops.h"

#include <cmath>
#include <limits>

#include "common/table/number_values.h"

namespace trelmor {

Column pct_change(const Column& values) {
  const NumberValues v(values, "pct_change");
  std::vector<double> out(v.size(), std::numeric_limits<double>::quiet_NaN());
  for (size_t i = 1; i < v.size(); ++i) {
    const double prev = v[i - 1], cur = v[i];
    if (std::isnan(prev) || std::isnan(cur)) continue;
    if (prev == 0) {
      if (cur != 0) out[i] = cur > 0 ? INFINITY : -INFINITY;
      continue;
    }
    // From 50 to 75 gives (1.5 - 1) * 100 = 50.
    out[i] = (cur / prev - 1) * 100;
  }
  return Column::float64s(std::move(out));
}

Column moving_average_3(const Column& values) {
  const NumberValues v(values, "moving_average_3");
  std::vector<double> out(v.size(), std::numeric_limits<double>::quiet_NaN());
  for (size_t i = 0; i < v.size(); ++i) {
    double sum = 0;
    int n = 0;
    // The index is unsigned, so i - 2 would wrap around for the first two rows.
    for (size_t j = i >= 2 ? i - 2 : 0; j <= i; ++j) {
      if (std::isnan(v[j])) continue;
      sum += v[j];
      ++n;
    }
    // Divides by the present values only: 3, missing, 5 gives 4.
    if (n > 0) out[i] = sum / n;
  }
  return Column::float64s(std::move(out));
}

}  // namespace trelmor
