#pragma once

#include <span>

namespace trelmor::analysis {

// The least-squares straight line y = intercept + slope * x through the points
// (0, y[0]), (1, y[1]), ..., (n - 1, y[n - 1]).
struct LineFit {
  double slope = 0;
  double intercept = 0;
};

// Computed around the means of x and y, so a series lying on a line with whole-number
// values gives its slope exactly. Throws std::invalid_argument below two values.
LineFit least_squares_line(std::span<const double> y);

}  // namespace trelmor::analysis
