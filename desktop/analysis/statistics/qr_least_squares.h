#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace trelmor::analysis {

// A small dense least-squares problem: minimise |A x - b|² for an m × n matrix A stored
// column after column (A[row + col * m]), with m >= n and n small (a dozen columns at most).
struct LeastSquaresSolution {
  std::vector<double> coefficients;  // n values; 0 for the columns dropped as dependent
  double residual_sum_of_squares = 0;
  size_t rank = 0;
};

// Householder QR with column pivoting. A column whose remaining norm is at most
// 1e-10 times the largest column norm counts as dependent on the chosen ones and gets a
// zero coefficient, so a rank-deficient problem still has a (basic) solution.
// Throws std::invalid_argument when the sizes do not fit.
LeastSquaresSolution solve_least_squares(std::vector<double> a, size_t rows, size_t cols,
                                         std::vector<double> b);

// The same solution, computed in the caller's arrays: `a` and `b` are overwritten, and
// `solution` keeps its memory from call to call. For a solver called thousands of times.
void solve_least_squares_in_place(std::span<double> a, size_t rows, size_t cols,
                                  std::span<double> b, LeastSquaresSolution& solution);

}  // namespace trelmor::analysis
