#include "desktop/analysis/statistics/qr_least_squares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace trelmor::analysis {

namespace {

constexpr double kDependentColumn = 1e-10;

// The columns are handled a few at a time in one sweep over the rows. Each column still sums
// its own terms in row order, so every result is that of one column at a time, bit for bit;
// the sweep only lets the processor overlap the columns' additions.
constexpr size_t kBlock = 4;

// Squared norms of rows `from`.. of W columns.
template <size_t W>
void norms_block(double* const* c, size_t from, size_t rows, double* out) {
  double s[W] = {};
  for (size_t i = from; i < rows; ++i)
    for (size_t w = 0; w < W; ++w) s[w] += c[w][i] * c[w][i];
  for (size_t w = 0; w < W; ++w) out[w] = s[w];
}

// Reflects rows k.. of W columns by the Householder vector v (rows k.. of `v`):
// t -= 2 (v·t) / |v|² v; then the squared norms of their rows k + 1.., as the next step
// would compute them.
template <size_t W>
void reflect_block(const double* v, double v_norm2, double* const* t, size_t k, size_t rows,
                   double* next_norms) {
  double s[W] = {};
  for (size_t i = k; i < rows; ++i)
    for (size_t w = 0; w < W; ++w) s[w] += v[i] * t[w][i];
  double f[W];
  for (size_t w = 0; w < W; ++w) f[w] = 2 * s[w] / v_norm2;
  double n[W] = {};
  for (size_t w = 0; w < W; ++w) t[w][k] -= f[w] * v[k];
  for (size_t i = k + 1; i < rows; ++i)
    for (size_t w = 0; w < W; ++w) {
      t[w][i] -= f[w] * v[i];
      n[w] += t[w][i] * t[w][i];
    }
  for (size_t w = 0; w < W; ++w) next_norms[w] = n[w];
}

// Calls block<W>(columns + j, ..., out + j) over all columns, W = kBlock and then the rest.
template <template <size_t> class Kernel, class... Args>
void by_blocks(double* const* columns, size_t count, double* out, Args... args) {
  size_t j = 0;
  for (; j + kBlock <= count; j += kBlock) Kernel<kBlock>::run(columns + j, out + j, args...);
  switch (count - j) {
    case 1: Kernel<1>::run(columns + j, out + j, args...); break;
    case 2: Kernel<2>::run(columns + j, out + j, args...); break;
    case 3: Kernel<3>::run(columns + j, out + j, args...); break;
    default: break;
  }
}

template <size_t W>
struct Norms {
  static void run(double* const* c, double* out, size_t from, size_t rows) {
    norms_block<W>(c, from, rows, out);
  }
};

template <size_t W>
struct Reflect {
  static void run(double* const* t, double* out, const double* v, double v_norm2, size_t k,
                  size_t rows) {
    reflect_block<W>(v, v_norm2, t, k, rows, out);
  }
};

}  // namespace

void solve_least_squares_in_place(std::span<double> a_values, size_t rows, size_t cols,
                                  std::span<double> b_values, LeastSquaresSolution& solution) {
  if (a_values.size() != rows * cols || b_values.size() != rows || rows < cols)
    throw std::invalid_argument("least squares: the matrix and the right-hand side do not fit");
  double* a = a_values.data();
  double* b = b_values.data();

  std::vector<size_t> order(cols);
  std::iota(order.begin(), order.end(), size_t{0});
  std::vector<double> v(rows);
  // norms2[j]: the squared norm of rows k.. of column j, for the step k at hand; the last
  // entry serves the right-hand side, whose norm nobody reads.
  std::vector<double> norms2(cols + 1);
  std::vector<double*> columns(cols + 1);
  for (size_t j = 0; j < cols; ++j) columns[j] = a + j * rows;
  columns[cols] = b;
  bool norms_ready = false;
  double reference = 0;
  size_t rank = 0;
  for (size_t k = 0; k < cols; ++k) {
    if (!norms_ready) by_blocks<Norms>(columns.data() + k, cols - k, norms2.data() + k, k, rows);
    size_t pivot = k;
    double best = -1;
    for (size_t j = k; j < cols; ++j) {
      const double n2 = norms2[j];
      if (n2 > best) best = n2, pivot = j;
    }
    const double norm = std::sqrt(best);
    if (k == 0) reference = norm;
    if (!(norm > kDependentColumn * reference)) break;
    if (pivot != k) {
      std::swap_ranges(a + k * rows, a + (k + 1) * rows, a + pivot * rows);
      std::swap(order[k], order[pivot]);
    }
    double* col = a + k * rows;
    const double diagonal = col[k] > 0 ? -norm : norm;
    for (size_t i = k; i < rows; ++i) v[i] = col[i];
    v[k] -= diagonal;
    double v_norm2 = 0;
    double* const v_column = v.data();
    norms_block<1>(&v_column, k, rows, &v_norm2);
    col[k] = diagonal;
    for (size_t i = k + 1; i < rows; ++i) col[i] = 0;
    norms_ready = v_norm2 > 0;
    if (norms_ready)  // also leaves the norms of rows k + 1.. for the next step
      by_blocks<Reflect>(columns.data() + k + 1, cols - k, norms2.data() + k + 1, v.data(), v_norm2,
                         k, rows);
    rank = k + 1;
  }

  solution.rank = rank;
  solution.coefficients.assign(cols, 0.0);
  solution.residual_sum_of_squares = 0;
  std::vector<double> x(rank);
  for (size_t i = rank; i-- > 0;) {
    double s = b[i];
    for (size_t j = i + 1; j < rank; ++j) s -= a[i + j * rows] * x[j];
    x[i] = s / a[i + i * rows];
  }
  for (size_t i = 0; i < rank; ++i) solution.coefficients[order[i]] = x[i];
  for (size_t i = rank; i < rows; ++i) solution.residual_sum_of_squares += b[i] * b[i];
}

LeastSquaresSolution solve_least_squares(std::vector<double> a, size_t rows, size_t cols,
                                         std::vector<double> b) {
  LeastSquaresSolution solution;
  solve_least_squares_in_place(a, rows, cols, b, solution);
  return solution;
}

}  // namespace trelmor::analysis
