/*
 * Checks linear_regression and pearson_correlation against stored SciPy results, hand-derived
 * values and edge cases. The two functions share the same formulas for r but treat special input
 * differently: two points give p = 0 or 1 in the regression yet always 1 in the correlation test
 * here, and a flat y gives r = 0 in one and NaN in the other. Input that cannot be fitted throws,
 * while non-finite values mostly flow through as NaN results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "desktop/analysis/statistics/pearson.h"
#include "desktop/analysis/statistics/regression.h"

namespace trelmor::analysis {
namespace {

// Used as input to imitate logarithms of zero, which are minus infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The expected values are filled by position: slope, intercept, r, p and the slope's standard
// error.
struct FitCase {
  std::vector<double> x, y;
  LinearFit expected;
};

// Expected values from scipy.stats.linregress 1.10.1 on the same data (least squares; p from
// the t statistic r * sqrt((n - 2) / (1 - r²)); stderr = sqrt((1 - r²) * Syy / Sxx / (n - 2))).
const std::vector<FitCase>& fit_cases() {
  static const std::vector<FitCase> cases = {
      {{1, 2, 3, 4, 5},
       {2.1, 3.9, 6.2, 7.8, 10.1},
       {1.99, 0.05000000000000071, 0.9986517555689656, 5.9415391117559265e-05,
        0.059721576223897795}},
      {{1, 2, 3, 4, 5, 6},
       {5, 3, 4, 1, 2, 0},
       {-0.8857142857142857, 5.6, -0.8857142857142857, 0.018845481049562695, 0.2321153829895989}},
      {{0.5, 1.7, 2.2, 3.9, 4.1, 5.5, 7.0},
       {10.0, 8.1, 9.3, 6.0, 6.6, 3.2, 4.4},
       {-1.01802179379715, 10.421248952221292, -0.9197846171205324, 0.0033510066802661235,
        0.19424104928359148}},
      // Large offset in x: the spread must survive the means.
      {{1e6 + 1, 1e6 + 2, 1e6 + 3, 1e6 + 4, 1e6 + 5},
       {3, 1, 4, 1, 5},
       {0.4, -399998.4, 0.35355339059327373, 0.5594043441634877, 0.6110100926607787}},
  };
  return cases;
}

// The tolerance scales with the size of the expected value, which matters for p values near 6e-05,
// where a fixed one would be too loose. The tiny added term keeps it above zero when the expected
// value is 0.
void expect_near_rel(double actual, double expected, double rel, const char* what) {
  EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-300) << what;
}

TEST(LinearRegression, MatchesReferenceValues) {
  for (const auto& c : fit_cases()) {
    const LinearFit fit = linear_regression(c.x, c.y);
    expect_near_rel(fit.slope, c.expected.slope, 1e-12, "slope");
    // An absolute tolerance fits here because the intercept is a difference of larger numbers: in
    // the first case 6.02 - 1.99 * 3 = 0.05, so rounding errors are large relative to the result.
    EXPECT_NEAR(fit.intercept, c.expected.intercept, 1e-9) << "intercept";
    expect_near_rel(fit.r, c.expected.r, 1e-12, "r");
    expect_near_rel(fit.p_value, c.expected.p_value, 1e-9, "p");
    expect_near_rel(fit.slope_stderr, c.expected.slope_stderr, 1e-9, "stderr");
  }
}

TEST(LinearRegression, HandDerivedTStatistic) {
  // x = 1..4, y = 1,3,2,4: Sxx = Syy = 5, Sxy = 4, so r = slope = 0.8, t = 4√2/3 with 2
  // degrees of freedom, whose two-sided p is 1 - |t| / sqrt(2 + t²) = 1 - 4/5.
  const LinearFit fit =
      linear_regression(std::vector<double>{1, 2, 3, 4}, std::vector<double>{1, 3, 2, 4});
  EXPECT_DOUBLE_EQ(fit.slope, 0.8);
  EXPECT_DOUBLE_EQ(fit.intercept, 0.5);
  EXPECT_DOUBLE_EQ(fit.r, 0.8);
  EXPECT_NEAR(fit.p_value, 0.2, 1e-14);
  // This is (1 - r²) * Syy / Sxx / (n - 2) under the root, with 1 - 0.64 = 0.36.
  EXPECT_NEAR(fit.slope_stderr, std::sqrt(0.36 * 5 / 5 / 2), 1e-15);

  // One degree of freedom: p = 1 - 2/π·atan(|t|). x = 1,2,3, y = 1,3,2: r = 0.5, t = 1/√3.
  const LinearFit one =
      linear_regression(std::vector<double>{1, 2, 3}, std::vector<double>{1, 3, 2});
  EXPECT_DOUBLE_EQ(one.r, 0.5);
  // The arctangent of 1/√3 is π/6, so p is 1 - 1/3 = 2/3.
  EXPECT_NEAR(one.p_value, 1 - 2 / std::numbers::pi * std::atan(1 / std::sqrt(3.0)), 1e-14);
}

// Here the t statistic would divide by zero, either because r is ±1 or because two points leave no
// degrees of freedom. The results are fixed instead: p is 0 for a sloped exact fit and 1 for a
// flat one, with a standard error of 0.
TEST(LinearRegression, PerfectFitsAndFlatY) {
  struct Case {
    std::vector<double> x, y;
    double slope, intercept, r, p;
  };
  const Case cases[] = {
      {{1, 2, 3}, {3, 5, 7}, 2, 1, 1, 0},           // exact line
      {{1, 2, 3, 4}, {8, 6, 4, 2}, -2, 10, -1, 0},  // exact falling line
      {{1, 3}, {2, 6}, 2, 0, 1, 0},                 // two points
      {{1, 3}, {4, 4}, 0, 4, 0, 1},                 // two points at one height
      {{1, 2, 3, 4}, {5, 5, 5, 5}, 0, 5, 0, 1},     // flat y
  };
  for (const auto& c : cases) {
    const LinearFit fit = linear_regression(c.x, c.y);
    EXPECT_DOUBLE_EQ(fit.slope, c.slope);
    EXPECT_DOUBLE_EQ(fit.intercept, c.intercept);
    EXPECT_DOUBLE_EQ(fit.r, c.r);
    EXPECT_EQ(fit.p_value, c.p);
    EXPECT_EQ(fit.slope_stderr, 0.0);
  }
}

TEST(LinearRegression, RefusesWhatHasNoSlope) {
  // Equal x values have no spread to divide by, and that includes three equal infinities. One
  // point or none is refused as well.
  const std::vector<std::vector<double>> xs = {{2, 2, 2}, {-kInf, -kInf, -kInf}, {5}, {}};
  for (const auto& x : xs) {
    const std::vector<double> y(x.size(), 1.0);
    EXPECT_THROW(linear_regression(x, y), std::invalid_argument);
  }
  EXPECT_THROW(linear_regression(std::vector<double>{1, 2}, std::vector<double>{1}),
               std::invalid_argument);
}

TEST(LinearRegression, NonFiniteInputsGiveMissingResults) {
  struct Case {
    std::vector<double> x, y;
  };
  // These x values are not all equal, so nothing is thrown and all five results are NaN. That
  // holds even for three NaN values, since NaN never compares equal.
  const Case cases[] = {
      {{0, 1, 2, 3}, {1, -kInf, 2, 3}},  // log of a zero quantity
      {{-kInf, 1, 2, 3}, {1, 2, 3, 4}},  // log of a zero price
      {{kNaN, kNaN, kNaN}, {1, 2, 3}},   // logs of negative prices: NaN equals nothing
      {{1, 2, 3}, {1, kNaN, 3}},
  };
  for (const auto& c : cases) {
    const LinearFit fit = linear_regression(c.x, c.y);
    EXPECT_TRUE(std::isnan(fit.slope) && std::isnan(fit.intercept) && std::isnan(fit.r) &&
                std::isnan(fit.p_value) && std::isnan(fit.slope_stderr));
  }
}

TEST(PearsonCorrelation, MatchesReferenceValues) {
  // scipy.stats.pearsonr 1.10.1 (p from the beta distribution of r, equal to the t test).
  struct Case {
    std::vector<double> x, y;
    double r, p;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, {2.1, 3.9, 6.2, 7.8, 10.1}, 0.9986517555689656, 5.941539111755934e-05},
      {{1, 2, 3, 4, 5, 6}, {5, 3, 4, 1, 2, 0}, -0.8857142857142857, 0.018845481049562695},
      {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 4, 2, 1}, -0.9760877279974645, 0.0008508586487490075},
      {{1, 2, 3, 4}, {1, 3, 2, 4}, 0.8, 0.2},
  };
  for (const auto& c : cases) {
    const PearsonCorrelation pc = pearson_correlation(c.x, c.y);
    EXPECT_NEAR(pc.r, c.r, 1e-14);
    // The tolerance is relative, as p ranges from about 6e-05 to 0.2.
    EXPECT_NEAR(pc.p_value, c.p, c.p * 1e-9);
  }
}

TEST(PearsonCorrelation, EdgeCases) {
  // Two points always lie on a line, so r is exactly ±1, here -1 because y falls, and p = 1 says
  // that this proves nothing.
  const auto two = pearson_correlation(std::vector<double>{1, 5}, std::vector<double>{3, 2});
  EXPECT_EQ(two.r, -1.0);
  EXPECT_EQ(two.p_value, 1.0);
  const auto line =
      pearson_correlation(std::vector<double>{1, 2, 3, 4}, std::vector<double>{2, 4, 6, 8});
  // Exact comparison: rounding must not push r past 1 or leave p slightly above 0.
  EXPECT_EQ(line.r, 1.0);
  EXPECT_EQ(line.p_value, 0.0);
  for (const auto& y : {std::vector<double>{3, 3, 3}, std::vector<double>{1, kInf, 2}}) {
    const auto pc = pearson_correlation(std::vector<double>{1, 2, 3}, y);
    EXPECT_TRUE(std::isnan(pc.r) && std::isnan(pc.p_value));
  }
  EXPECT_THROW(pearson_correlation(std::vector<double>{1}, std::vector<double>{1}),
               std::invalid_argument);
  EXPECT_THROW(pearson_correlation(std::vector<double>{1, 2}, std::vector<double>{1, 2, 3}),
               std::invalid_argument);
}

}  // namespace
}  // namespace trelmor::analysis
