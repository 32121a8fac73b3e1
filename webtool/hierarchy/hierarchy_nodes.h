#pragma once

#include <span>
#include <string>
#include <vector>

#include "webtool/hierarchy/level_aggregation.h"
#include "webtool/hierarchy/palette_presets.h"

namespace trelmor::web {

// One node of the chart tree.
struct HierarchyNode {
  std::string id;           // "{level column}_{counter}", the counter shared by the whole tree
  std::string label;        // the category's text form (category_text.h)
  std::string parent;       // the parent's id; empty at the first level
  double value = 0;         // the sum of the aggregated values below; at least 1e-09
  double colour_point = 0;  // 0..1 within the level's colour scale
  std::string colour;       // "rgb(r, g, b)"
};

// Smallest value under a node: non-positive totals are lifted to it so every node stays
// visible to the renderer.
inline constexpr double kSmallestNodeValue = 1e-09;

// Min-max scaling: the smallest number becomes 0 and the largest 1; equal numbers all give 0.
std::vector<double> normalize(std::span<const double> values);

// The nodes of the tree in depth-first pre-order (every parent before its children, siblings
// in ascending category order). A node's colour point is the mean of the normalised values of
// its full-depth groups, normalised over all the groups under its parent; level i takes the
// preset's scale i modulo 4.
std::vector<HierarchyNode> build_hierarchy_nodes(const LevelAggregation& aggregated,
                                                 const std::vector<std::string>& levels,
                                                 const PalettePreset& preset);

}  // namespace trelmor::web
