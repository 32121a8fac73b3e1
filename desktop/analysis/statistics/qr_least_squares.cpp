#include "desktop/analysis/statistics/qr_least_squares.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace trelmor::analysis {

namespace {

constexpr double kDependentColumn = 1e-10;

double column_norm2(const std::vector<double>& a, size_t rows, size_t col, size_t from_row) {
  double s = 0;
  const double* c = a.data() + col * rows;
  for (size_t i = from_row; i < rows; ++i) s += c[i] * c[i];
  return s;
}

// Reflects rows k.. of `target` by the Householder vector v (held in rows k.. of `v`).
void reflect(const double* v, double v_norm2, double* target, size_t k, size_t rows) {
  double s = 0;
  for (size_t i = k; i < rows; ++i) s += v[i] * target[i];
  const double f = 2 * s / v_norm2;
  for (size_t i = k; i < rows; ++i) target[i] -= f * v[i];
}

}  // namespace

LeastSquaresSolution solve_least_squares(std::vector<double> a, size_t rows, size_t cols,
                                         std::vector<double> b) {
  if (a.size() != rows * cols || b.size() != rows || rows < cols)
    throw std::invalid_argument("least squares: the matrix and the right-hand side do not fit");

  std::vector<size_t> order(cols);
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<double> v(rows);
  double reference = 0;
  size_t rank = 0;
  for (size_t k = 0; k < cols; ++k) {
    size_t pivot = k;
    double best = -1;
    for (size_t j = k; j < cols; ++j) {
      const double n2 = column_norm2(a, rows, j, k);
      if (n2 > best) best = n2, pivot = j;
    }
    const double norm = std::sqrt(best);
    if (k == 0) reference = norm;
    if (!(norm > kDependentColumn * reference)) break;
    if (pivot != k) {
      std::swap_ranges(a.begin() + static_cast<std::ptrdiff_t>(k * rows),
                       a.begin() + static_cast<std::ptrdiff_t>((k + 1) * rows),
                       a.begin() + static_cast<std::ptrdiff_t>(pivot * rows));
      std::swap(order[k], order[pivot]);
    }
    double* col = a.data() + k * rows;
    const double diagonal = col[k] > 0 ? -norm : norm;
    for (size_t i = k; i < rows; ++i) v[i] = col[i];
    v[k] -= diagonal;
    const double v_norm2 = column_norm2(v, rows, 0, k);
    col[k] = diagonal;
    for (size_t i = k + 1; i < rows; ++i) col[i] = 0;
    if (v_norm2 > 0) {
      for (size_t j = k + 1; j < cols; ++j)
        reflect(v.data(), v_norm2, a.data() + j * rows, k, rows);
      reflect(v.data(), v_norm2, b.data(), k, rows);
    }
    rank = k + 1;
  }

  LeastSquaresSolution solution;
  solution.rank = rank;
  solution.coefficients.assign(cols, 0.0);
  std::vector<double> x(rank);
  for (size_t i = rank; i-- > 0;) {
    double s = b[i];
    for (size_t j = i + 1; j < rank; ++j) s -= a[i + j * rows] * x[j];
    x[i] = s / a[i + i * rows];
  }
  for (size_t i = 0; i < rank; ++i) solution.coefficients[order[i]] = x[i];
  for (size_t i = rank; i < rows; ++i) solution.residual_sum_of_squares += b[i] * b[i];
  return solution;
}

}  // namespace trelmor::analysis
