/*
 * Turns a slope or a correlation into fixed Russian wording by ordered threshold tests; the
 * returned views point at string literals, so they never dangle.
 */
#include "desktop/analysis/price_labels.h"

namespace trelmor::analysis {

std::string_view elasticity_label(double slope) {
  if (slope < -1) return "Эластичный";
  if (slope > -1) return "Неэластичный";
  return "Единичная";
}

std::string_view correlation_strength(double r, bool short_form) {
  // Each test needs only its upper bound: -0.3 fails the first two and lands on weak negative.
  if (r < -0.7) return short_form ? "Сильная отриц." : "Сильная отрицательная";
  if (r < -0.3) return short_form ? "Умеренная отриц." : "Умеренная отрицательная";
  if (r < 0) return short_form ? "Слабая отриц." : "Слабая отрицательная";
  if (r < 0.3) return short_form ? "Слабая полож." : "Слабая положительная";
  if (r < 0.7) return short_form ? "Умеренная полож." : "Умеренная положительная";
  return short_form ? "Сильная полож." : "Сильная положительная";
}

}  // namespace trelmor::analysis
