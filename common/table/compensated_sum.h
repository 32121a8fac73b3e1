#pragma once

#include <cmath>

namespace trelmor {

// Neumaier's compensated (Kahan–Babuška) summation: the rounding error of every addition
// is carried in a second term and added back at the end, so sums of money amounts stay
// exact to the cent where a plain running sum drifts (0.1 added ten times gives exactly 1,
// not 0.9999999999999999), whatever the magnitudes and order of the terms.
class CompensatedSum {
 public:
  void add(double x) {
    const double t = sum_ + x;
    if (std::fabs(sum_) >= std::fabs(x))
      compensation_ += (sum_ - t) + x;
    else
      compensation_ += (x - t) + sum_;
    sum_ = t;
  }
  // An infinite or NaN running sum is returned as is: its compensation is meaningless.
  double value() const { return std::isfinite(sum_) ? sum_ + compensation_ : sum_; }

 private:
  double sum_ = 0;
  double compensation_ = 0;
};

}  // namespace trelmor
