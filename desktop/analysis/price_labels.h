#pragma once

#include <string_view>

namespace trelmor::analysis {

// "Эластичный" below -1, "Неэластичный" above -1, otherwise "Единичная" (exactly -1 or NaN).
std::string_view elasticity_label(double slope);

// Strength and direction of a price-quantity correlation, in bands closed below:
// (-inf, -0.7), [-0.7, -0.3), [-0.3, 0), [0, 0.3), [0.3, 0.7), [0.7, +inf). The whole-table
// row uses full words ("Сильная отрицательная"), product and category rows the short forms
// ("Сильная отриц."). A NaN r falls through every band to the last one.
std::string_view correlation_strength(double r, bool short_form);

}  // namespace trelmor::analysis
