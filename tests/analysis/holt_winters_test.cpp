#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/analysis/statistics/holt_winters.h"

namespace trelmor::analysis {
namespace {

// A statsmodels fit of one series (tests/data/forecast/make_fixtures.py).
struct Reference {
  bool seasonal = false;
  std::vector<double> series;
  double sse = 0;
  // l_T + h b_T + s_{T+h-m(k+1)} from statsmodels' final states: statsmodels 0.13's own
  // forecast takes the season of one cycle earlier at every 7th step.
  std::vector<double> forecast;
  bool trend_weight_capped = false;
};

Reference load_reference(const std::string& name) {
  std::ifstream in(std::string(TRELMOR_TEST_DATA) + "/forecast/" + name + ".json");
  if (!in) throw std::runtime_error("missing fixture " + name);
  const nlohmann::json j = nlohmann::json::parse(in);
  return {j.at("seasonal").get<bool>(), j.at("series").get<std::vector<double>>(),
          j.at("sse").get<double>(), j.at("forecast_textbook").get<std::vector<double>>(),
          j.at("trend_weight_capped").get<bool>()};
}

class StatsmodelsReference : public ::testing::TestWithParam<const char*> {};

// Our optimum is at most 1% above statsmodels' sum of squared errors, and the forecasts
// agree to 1% of the one-step error's root mean square σ: two fits that near the same
// optimum differ far less than the forecast's own uncertainty (at least σ). Where
// statsmodels capped the trend weight at the level weight, only the error sum is compared:
// our wider search may find a lower optimum elsewhere.
TEST_P(StatsmodelsReference, SseAndForecastsMatch) {
  const Reference ref = load_reference(GetParam());
  const HoltWintersFit fit =
      fit_holt_winters(ref.series, ref.seasonal ? Seasonality::Additive : Seasonality::None, 7);
  EXPECT_LE(fit.sse, ref.sse * 1.01);
  if (ref.trend_weight_capped) return;
  const double sigma = std::sqrt(ref.sse / static_cast<double>(ref.series.size()));
  const std::vector<double> ours = fit.forecast(30);
  for (size_t i = 0; i < 30; ++i)
    EXPECT_NEAR(ours[i], ref.forecast[i], 0.01 * sigma) << "step " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StatsmodelsReference,
                         ::testing::Values("seasonal_trend_noise_90", "seasonal_trend_noise_120",
                                           "seasonal_drifting_100", "seasonal_short_21",
                                           "seasonal_trend_drift_100", "trend_wandering_60",
                                           "trend_interior_60", "trend_capped_60",
                                           "trend_seasonal_data_90", "trend_short_8"));

TEST(HoltWinters, ExactTrendAndSeasonAreContinued) {
  const double week[7] = {5, -3, 0, 8, -6, -2, -2};
  std::vector<double> seasonal, line;
  for (int t = 0; t < 30; ++t) {
    seasonal.push_back(40 + 1.5 * t + week[t % 7]);
    line.push_back(3 - 2.0 * t);
  }
  const HoltWintersFit s = fit_holt_winters(seasonal, Seasonality::Additive, 7);
  const HoltWintersFit l = fit_holt_winters(line, Seasonality::None);
  EXPECT_NEAR(s.sse, 0, 1e-12);
  EXPECT_NEAR(l.sse, 0, 1e-12);
  const std::vector<double> sf = s.forecast(30), lf = l.forecast(30);
  for (int h = 1; h <= 30; ++h) {
    const int t = 29 + h;
    EXPECT_NEAR(sf[h - 1], 40 + 1.5 * t + week[t % 7], 1e-6) << h;
    EXPECT_NEAR(lf[h - 1], 3 - 2.0 * t, 1e-6) << h;
  }
}

TEST(HoltWinters, RefusesSeriesTooShortOrNotFinite) {
  struct Case {
    Seasonality seasonality;
    size_t length;
    double odd_value;  // put at position 2 when not 0
    bool refused;
  };
  const Case cases[] = {
      {Seasonality::Additive, 16, 0, true},
      {Seasonality::Additive, 17, 0, false},
      {Seasonality::None, 4, 0, true},
      {Seasonality::None, 5, 0, false},
      {Seasonality::None, 1, 0, true},
      {Seasonality::None, 10, NAN, true},
      {Seasonality::Additive, 30, INFINITY, true},
  };
  for (const Case& c : cases) {
    std::vector<double> y;
    for (size_t t = 0; t < c.length; ++t) y.push_back(10 + static_cast<double>((t * 7) % 5));
    if (c.odd_value != 0) y[2] = c.odd_value;
    if (c.refused)
      EXPECT_THROW(fit_holt_winters(y, c.seasonality, 7), HoltWintersRefusal) << c.length;
    else
      EXPECT_NO_THROW(fit_holt_winters(y, c.seasonality, 7)) << c.length;
  }
  EXPECT_THROW(fit_holt_winters(std::vector<double>(20, 1.0), Seasonality::Additive, 1),
               std::invalid_argument);
}

TEST(HoltWinters, SameSeriesSameModel) {
  const Reference ref = load_reference("seasonal_drifting_100");
  const HoltWintersFit a = fit_holt_winters(ref.series, Seasonality::Additive, 7);
  const HoltWintersFit b = fit_holt_winters(ref.series, Seasonality::Additive, 7);
  EXPECT_EQ(a.forecast(30), b.forecast(30));
  EXPECT_GE(a.alpha, 0);
  EXPECT_LE(a.gamma, 1 - a.alpha);
}

}  // namespace
}  // namespace trelmor::analysis
