#pragma once

#include <vector>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard {

// Squarified treemap layout (Bruls, Huizing and van Wijk): one rectangle per value, in the
// order given, with areas proportional to the values, tiling the box exactly. Entries are
// taken in order and added to the current row along the box's shorter side as long as that
// does not worsen the row's largest aspect ratio; then the row is fixed and the rest of the
// box is filled the same way.
//
// Throws std::invalid_argument when a value is not a finite positive number, when their
// total is not finite, or when the box has no area.
std::vector<TreemapRect> squarify(const std::vector<double>& values, const TreemapRect& box);

// The qualitative "Set3" colours at n evenly spaced positions p from 0 to 1, position p
// taking colour min(floor(p * 12), 11) of the twelve.
std::vector<std::string> set3_colours(size_t n);

}  // namespace trelmor::dashboard
