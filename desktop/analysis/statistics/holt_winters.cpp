#include "desktop/analysis/statistics/holt_winters.h"

#include <algorithm>
#include <cmath>
#include <nlopt.hpp>
#include <numeric>
#include <string>

#include "desktop/analysis/statistics/qr_least_squares.h"

namespace trelmor::analysis {

namespace {

constexpr double kGrid[] = {0.1, 0.3, 0.5, 0.7, 0.9};
constexpr size_t kStarts = 3;
constexpr int kMaxEvaluationsPerStart = 2000;
// Returned for a parameter point whose errors are not finite; large but finite, so that
// BOBYQA's quadratic model stays finite too.
constexpr double kUnusable = 1e100;

struct Smoothing {
  double alpha = 0;
  double beta = 0;
  double gamma = 0;
};

struct States {
  double level = 0;
  double trend = 0;
  std::vector<double> season;  // by position in the cycle, t mod m
};

// Runs the recursions over n steps from the states x, writing the one-step predictions.
// Without input (y == nullptr) every observation counts as 0: the predictions are then
// the part that the initial states contribute, since both parts add up linearly.
States run_recursions(const Smoothing& p, const double* y, size_t n, States x,
                      double* predictions) {
  const size_t m = x.season.size();
  const double a = p.alpha, b = p.beta, g = p.gamma;
  double level = x.level, trend = x.trend;
  size_t j = 0;
  for (size_t t = 0; t < n; ++t) {
    const double s = m ? x.season[j] : 0.0;
    const double base = level + trend;
    predictions[t] = base + s;
    const double obs = y ? y[t] : 0.0;
    const double next_level = a * (obs - s) + (1 - a) * base;
    trend = b * (next_level - level) + (1 - b) * trend;
    if (m) {
      x.season[j] = g * (obs - base) + (1 - g) * s;
      if (++j == m) j = 0;
    }
    level = next_level;
  }
  x.level = level;
  x.trend = trend;
  return x;
}

// The initial states from the estimated quantities: level, trend and the first m − 1
// seasonal values; the last seasonal value makes the season sum to 0.
States states_from(const std::vector<double>& theta, size_t m) {
  States x;
  x.level = theta[0];
  x.trend = theta[1];
  if (m) {
    x.season.assign(theta.begin() + 2, theta.end());
    x.season.push_back(-std::accumulate(x.season.begin(), x.season.end(), 0.0));
  }
  return x;
}

class Fitter {
 public:
  Fitter(std::span<const double> y, size_t m) : y_(y.begin(), y.end()), m_(m) {
    states_ = m ? 2 + (m - 1) : 2;
    // Each design column starts from one unit initial state; the target from none.
    for (size_t c = 0; c <= states_; ++c) {
      std::vector<double> unit(states_, 0.0);
      if (c < states_) unit[c] = 1;
      starts_.push_back(states_from(unit, m_));
    }
  }

  size_t dimensions() const { return m_ ? 3 : 2; }

  Smoothing smoothing(const double* x) const {
    Smoothing p{x[0], x[1], 0.0};
    if (m_) p.gamma = (1 - x[0]) * x[2];
    return p;
  }

  // The smallest sum of squared errors over the initial states, for fixed smoothing
  // parameters; the best initial states go to *theta when asked for.
  double profiled_sse(const Smoothing& p, std::vector<double>* theta = nullptr) {
    const size_t n = y_.size();
    design_.resize(n * states_);
    target_.resize(n);
    run_design_recursions(p);
    for (size_t t = 0; t < n; ++t) target_[t] = y_[t] - target_[t];
    solve_least_squares_in_place(design_, n, states_, target_, fit_);
    if (theta) *theta = fit_.coefficients;
    return fit_.residual_sum_of_squares;
  }

  // The objective as NLopt calls it; remembers the best point seen.
  double evaluate(const double* x) {
    double f = profiled_sse(smoothing(x));
    if (!std::isfinite(f)) f = kUnusable;
    if (f < best_value_) {
      best_value_ = f;
      best_.assign(x, x + dimensions());
    }
    return f;
  }

  static double objective(unsigned n, const double* x, double*, void* self) {
    (void)n;
    return static_cast<Fitter*>(self)->evaluate(x);
  }

  const std::vector<double>& best() const { return best_; }
  double best_value() const { return best_value_; }
  const std::vector<double>& series() const { return y_; }
  size_t period() const { return m_; }

 private:
  // run_recursions for every design column (observations 0) and for the target (the
  // series), side by side: the recursions are independent, and each does exactly the
  // arithmetic of run_recursions, so its predictions are the same to the last bit.
  void run_design_recursions(const Smoothing& p) {
    const size_t n = y_.size();
    const size_t columns = states_ + 1;
    const size_t m = m_;
    const double a = p.alpha, b = p.beta, g = p.gamma;
    level_.resize(columns);
    trend_.resize(columns);
    season_.resize(columns * m);
    outputs_.resize(columns);
    for (size_t c = 0; c < columns; ++c) {
      level_[c] = starts_[c].level;
      trend_[c] = starts_[c].trend;
      std::copy(starts_[c].season.begin(), starts_[c].season.end(), season_.begin() + c * m);
      outputs_[c] = c < states_ ? design_.data() + c * n : target_.data();
    }
    const size_t target = states_;
    size_t j = 0;
    for (size_t t = 0; t < n; ++t) {
      for (size_t c = 0; c < columns; ++c) {
        const double s = m ? season_[c * m + j] : 0.0;
        const double base = level_[c] + trend_[c];
        outputs_[c][t] = base + s;
        const double obs = c == target ? y_[t] : 0.0;
        const double next_level = a * (obs - s) + (1 - a) * base;
        trend_[c] = b * (next_level - level_[c]) + (1 - b) * trend_[c];
        if (m) season_[c * m + j] = g * (obs - base) + (1 - g) * s;
        level_[c] = next_level;
      }
      if (m && ++j == m) j = 0;
    }
  }

  std::vector<double> y_;
  size_t m_;
  size_t states_;
  std::vector<States> starts_;
  std::vector<double> design_;
  std::vector<double> target_;
  LeastSquaresSolution fit_;
  std::vector<double> level_, trend_, season_;
  std::vector<double*> outputs_;
  std::vector<double> best_;
  double best_value_ = HUGE_VAL;
};

// Every point of the coarse grid, best first (ties keep grid order).
std::vector<std::vector<double>> ranked_grid(Fitter& fitter) {
  const size_t d = fitter.dimensions();
  std::vector<std::pair<double, std::vector<double>>> points;
  std::vector<size_t> index(d, 0);
  const size_t g = std::size(kGrid);
  while (true) {
    std::vector<double> x(d);
    for (size_t k = 0; k < d; ++k) x[k] = kGrid[index[k]];
    points.emplace_back(fitter.evaluate(x.data()), x);
    size_t k = 0;
    while (k < d && ++index[k] == g) index[k++] = 0;
    if (k == d) break;
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& l, const auto& r) { return l.first < r.first; });
  std::vector<std::vector<double>> ranked;
  for (auto& p : points) ranked.push_back(std::move(p.second));
  return ranked;
}

// One BOBYQA run; true when it stopped on a tolerance (or on round-off).
bool local_search(Fitter& fitter, std::vector<double> x) {
  const size_t d = fitter.dimensions();
  nlopt::opt opt(nlopt::LN_BOBYQA, static_cast<unsigned>(d));
  opt.set_lower_bounds(std::vector<double>(d, 0.0));
  opt.set_upper_bounds(std::vector<double>(d, 1.0));
  opt.set_min_objective(&Fitter::objective, &fitter);
  opt.set_xtol_abs(1e-9);
  opt.set_ftol_rel(1e-13);
  opt.set_maxeval(kMaxEvaluationsPerStart);
  opt.set_initial_step(0.05);
  try {
    double value = 0;
    const nlopt::result r = opt.optimize(x, value);
    return r > 0 && r != nlopt::MAXEVAL_REACHED && r != nlopt::MAXTIME_REACHED;
  } catch (const nlopt::roundoff_limited&) {
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::vector<double> HoltWintersFit::forecast(size_t steps) const {
  std::vector<double> out(steps);
  for (size_t h = 1; h <= steps; ++h) {
    const double s = season.empty() ? 0.0 : season[(h - 1) % season.size()];
    out[h - 1] = level + static_cast<double>(h) * trend + s;
  }
  return out;
}

HoltWintersFit fit_holt_winters(std::span<const double> series, Seasonality seasonality,
                                size_t period) {
  const bool seasonal = seasonality == Seasonality::Additive;
  if (seasonal && period < 2) throw std::invalid_argument("a season needs at least 2 periods");
  const size_t m = seasonal ? period : 0;
  const size_t needed = seasonal ? seasonal_minimum_length(period) : kTrendOnlyMinimumLength;
  if (series.size() < needed)
    throw HoltWintersRefusal("the series has " + std::to_string(series.size()) +
                             " values, the model needs " + std::to_string(needed));
  double scale = 0;
  for (double v : series) {
    if (!std::isfinite(v)) throw HoltWintersRefusal("the series holds a value that is not finite");
    scale = std::max(scale, std::fabs(v));
  }
  if (scale == 0) scale = 1;
  // Fitted on values of at most 1 in size, so no square overflows; scaled back below.
  std::vector<double> y(series.begin(), series.end());
  for (double& v : y) v /= scale;

  Fitter fitter(y, m);
  const std::vector<std::vector<double>> starts = ranked_grid(fitter);
  bool converged = false;
  for (size_t i = 0; i < std::min(kStarts, starts.size()); ++i)
    converged = local_search(fitter, starts[i]) || converged;
  if (!converged) throw HoltWintersRefusal("the smoothing parameters did not converge");

  const Smoothing p = fitter.smoothing(fitter.best().data());
  std::vector<double> theta;
  fitter.profiled_sse(p, &theta);
  std::vector<double> predictions(y.size());
  const States last =
      run_recursions(p, y.data(), y.size(), states_from(theta, m), predictions.data());
  double sse = 0;
  for (size_t t = 0; t < y.size(); ++t) sse += (y[t] - predictions[t]) * (y[t] - predictions[t]);

  HoltWintersFit fit;
  fit.alpha = p.alpha;
  fit.beta = p.beta;
  fit.gamma = p.gamma;
  fit.sse = sse * scale * scale;
  fit.level = last.level * scale;
  fit.trend = last.trend * scale;
  for (size_t k = 0; k < m; ++k) fit.season.push_back(last.season[(y.size() + k) % m] * scale);
  if (!std::isfinite(fit.sse)) throw HoltWintersRefusal("the fitted errors are not finite");
  for (double v : fit.forecast(m ? m : 1))
    if (!std::isfinite(v)) throw HoltWintersRefusal("the forecast is not finite");
  return fit;
}

}  // namespace trelmor::analysis
