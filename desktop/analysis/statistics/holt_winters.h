#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <vector>

#include "desktop/analysis/analysis_error.h"

namespace trelmor::analysis {

// Holt-Winters exponential smoothing with additive trend and an optional additive season.
//
// Model, for observations y_0 .. y_{n-1} and season length m:
//   prediction  ŷ_t = l_{t-1} + b_{t-1} + s_{t-m}
//   level       l_t = α (y_t − s_{t-m}) + (1 − α)(l_{t-1} + b_{t-1})
//   trend       b_t = β (l_t − l_{t-1}) + (1 − β) b_{t-1}
//   season      s_t = γ (y_t − l_{t-1} − b_{t-1}) + (1 − γ) s_{t-m}
// Without season, s is 0 throughout. The forecast h steps after the last observation is
// l_{n-1} + h b_{n-1} + (the latest seasonal value of the same position in the cycle).
//
// Estimation: α, β, γ and the initial states l, b and s_0 .. s_{m-1} minimise the sum of
// squared one-step errors Σ (y_t − ŷ_t)², with α, β in [0, 1] and γ in [0, 1 − α] (the
// seasonal weight is searched as γ = (1 − α) g with g in [0, 1]; beyond 1 − α the season
// would take more than the level leaves of each error). For fixed smoothing parameters
// every prediction is linear in the initial states, so the best initial states are found
// exactly by a linear least-squares fit, the initial seasonal values summing to 0 (moving
// a constant from the level to every season changes no prediction). NLopt's BOBYQA then
// searches the smoothing parameters in their unit box, started from the three best points
// of a coarse grid (0.1, 0.3, ..., 0.9 per parameter); the result is the best point seen.
// The fit is deterministic: the same series always gives the same model.
//
// A fit is refused (HoltWintersRefusal) when
//   - the series holds a value that is not finite;
//   - the series is too short for the model: a seasonal model needs two full cycles plus
//     three values (2m + 3, 17 for a weekly season) so that its 3 + 2 + (m − 1) estimated
//     quantities leave errors to judge them by; a trend-only model needs 5 values (2
//     smoothing parameters and 2 initial states, plus one);
//   - no BOBYQA run converges (each ends at its evaluation limit or with an NLopt failure;
//     stopping on round-off counts as converged);
//   - the sum of squared errors or a forecast is not finite.

class HoltWintersRefusal : public AnalysisError {
 public:
  using AnalysisError::AnalysisError;
};

enum class Seasonality { None, Additive };

constexpr size_t kTrendOnlyMinimumLength = 5;
constexpr size_t seasonal_minimum_length(size_t period) { return 2 * period + 3; }

struct HoltWintersFit {
  double alpha = 0;
  double beta = 0;
  double gamma = 0;  // 0 without season
  double sse = 0;    // sum of squared one-step errors over the series
  // States after the last observation; season[k] belongs to forecast step h with
  // (h − 1) mod m = k. Empty without season.
  double level = 0;
  double trend = 0;
  std::vector<double> season;

  // The forecasts for the next `steps` steps, in order.
  std::vector<double> forecast(size_t steps) const;
};

// Fits the model to a series of consecutive periods (days). `period` is the season length
// and must be at least 2 for a seasonal model (std::invalid_argument otherwise); it is
// ignored without season.
HoltWintersFit fit_holt_winters(std::span<const double> series, Seasonality seasonality,
                                size_t period = 7);

}  // namespace trelmor::analysis
