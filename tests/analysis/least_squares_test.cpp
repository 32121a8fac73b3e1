/*
 * Checks the straight-line fit over positions 0 to n - 1 and the general least-squares solver on
 * systems small enough to solve by hand. The solver takes its matrix as one flat list, column
 * after column, followed by the row and column counts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "desktop/analysis/statistics/line_fit.h"
#include "desktop/analysis/statistics/qr_least_squares.h"

namespace trelmor::analysis {
namespace {

TEST(LineFit, SlopeAndInterceptAgainstX0ToN) {
  struct Case {
    std::vector<double> y;
    double slope, intercept;
  };
  // In the third case the means are 1.5 and 2.5, so the intercept is 2.5 - 0.8 * 1.5 = 1.3.
  const Case cases[] = {
      {{20, 30}, 10, 20},
      {{50, 40, 30}, -10, 50},
      {{1, 3, 2, 4}, 0.8, 1.3},  // Σ(x-1.5)(y-2.5) = 4, Σ(x-1.5)² = 5
      {{7, 7, 7}, 0, 7},
  };
  for (const Case& c : cases) {
    const LineFit f = least_squares_line(c.y);
    EXPECT_DOUBLE_EQ(f.slope, c.slope) << c.y.size();
    EXPECT_DOUBLE_EQ(f.intercept, c.intercept) << c.y.size();
  }
  EXPECT_THROW(least_squares_line(std::vector<double>{1}), std::invalid_argument);
}

TEST(QrLeastSquares, FullRankFitAndResidual) {
  // y = 1 + 2x at x = 0..3 plus residuals (+1, -1, -1, +1), which are orthogonal to both columns.
  const std::vector<double> a = {1, 1, 1, 1, 0, 1, 2, 3};
  // The line gives 1, 3, 5, 7; adding the residuals gives these values.
  const std::vector<double> b = {2, 2, 4, 8};
  const LeastSquaresSolution s = solve_least_squares(a, 4, 2, b);
  EXPECT_EQ(s.rank, 2u);
  EXPECT_NEAR(s.coefficients[0], 1, 1e-12);
  EXPECT_NEAR(s.coefficients[1], 2, 1e-12);
  EXPECT_NEAR(s.residual_sum_of_squares, 4, 1e-12);
}

TEST(QrLeastSquares, DependentColumnGetsZero) {
  // The second column is twice the first, the third is zero: only one column is used.
  const std::vector<double> a = {1, 2, 3, 2, 4, 6, 0, 0, 0};
  const std::vector<double> b = {2, 4, 6};
  const LeastSquaresSolution s = solve_least_squares(a, 3, 3, b);
  EXPECT_EQ(s.rank, 1u);
  // Either dependent column may carry the fit, as 2 and 0 or as 0 and 1, so only the combined
  // effect is fixed.
  EXPECT_NEAR(s.coefficients[0] + 2 * s.coefficients[1], 2, 1e-12);
  EXPECT_TRUE(s.coefficients[0] == 0 || s.coefficients[1] == 0);
  EXPECT_EQ(s.coefficients[2], 0);
  EXPECT_NEAR(s.residual_sum_of_squares, 0, 1e-20);
  // Nine entries cannot form a 3 by 2 matrix.
  EXPECT_THROW(solve_least_squares(a, 3, 2, b), std::invalid_argument);
}

}  // namespace
}  // namespace trelmor::analysis
