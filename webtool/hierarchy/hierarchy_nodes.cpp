/*
 * Turns rows already grouped by every level into a flat list of chart nodes. A recursive walk
 * splits a row range into runs of equal category, emits one node per run and then descends into
 * that same run at the next level, which puts parents before children. Splitting by runs works
 * only on rows sorted by level. Colours come from scaling the values among the rows under one
 * parent.
 */
#include "webtool/hierarchy/hierarchy_nodes.h"

#include <algorithm>
#include <cmath>

#include "common/table/cell_view.h"
#include "webtool/hierarchy/category_text.h"
#include "webtool/hierarchy/colour_scales.h"

namespace trelmor::web {

namespace {

// Builds the nodes of one level below one parent. Because the aggregated rows are in
// ascending level order, the rows under a parent are one contiguous range, and so are the
// rows of each category within it: a range stands for the parent path.
class NodeBuilder {
 public:
  NodeBuilder(const LevelAggregation& aggregated, const std::vector<std::string>& levels,
              const PalettePreset& preset)
      : aggregated_(aggregated), levels_(levels), preset_(preset) {}

  std::vector<HierarchyNode> build() {
    add_nodes(0, 0, aggregated_.values.size(), std::string());
    return std::move(nodes_);
  }

 private:
  void add_nodes(size_t level, size_t begin, size_t end, const std::string& parent_id) {
    if (begin >= end) return;
    const std::span<const double> values(aggregated_.values.data() + begin, end - begin);
    // Scaled once for the whole range, so siblings share one scale. Values 2, 4 and 10 become 0,
    // 0.25 and 1; a category covering the first two rows gets the mean point 0.125.
    const std::vector<double> normalised = normalize(values);
    const Column& column = aggregated_.levels.column(level);
    const std::string_view scale = preset_.scales[level % preset_.scales.size()];

    size_t run_begin = begin;
    while (run_begin < end) {
      const CellView category = view_cell(column, run_begin);
      size_t run_end = run_begin + 1;
      while (run_end < end && views_equal(view_cell(column, run_end), category)) ++run_end;

      double total = 0;
      double point_sum = 0;
      for (size_t row = run_begin; row < run_end; ++row) {
        total += aggregated_.values[row];
        point_sum += normalised[row - begin];
      }
      HierarchyNode node;
      // One counter serves the whole walk, so the same category under two parents still gets two
      // different ids.
      node.id = levels_[level] + "_" + std::to_string(counter_++);
      node.label = category_text(column, run_begin);
      node.parent = parent_id;
      node.value = total <= 0 ? kSmallestNodeValue : total;
      const double mean_point = point_sum / static_cast<double>(run_end - run_begin);
      // Infinite values make the scaling yield NaN, which clamp would let through, so NaN is
      // tested first.
      node.colour_point = std::isnan(mean_point) ? 0.0 : std::clamp(mean_point, 0.0, 1.0);
      node.colour = css_rgb(sample_colour_scale(scale, node.colour_point));
      // Copied before the move because the children need it, and because their push_back calls may
      // reallocate nodes_, which would invalidate a reference into it.
      const std::string id = node.id;
      nodes_.push_back(std::move(node));
      if (level + 1 < levels_.size()) add_nodes(level + 1, run_begin, run_end, id);
      run_begin = run_end;
    }
  }

  // The builder holds only references, so the three arguments must outlive it.
  const LevelAggregation& aggregated_;
  const std::vector<std::string>& levels_;
  const PalettePreset& preset_;
  std::vector<HierarchyNode> nodes_;
  size_t counter_ = 0;
};

}  // namespace

std::vector<double> normalize(std::span<const double> values) {
  if (values.empty()) return {};
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  const double smallest = *low;
  const double largest = *high;
  std::vector<double> result(values.size(), 0.0);
  // Equal values would otherwise divide zero by zero.
  if (smallest == largest) return result;
  for (size_t i = 0; i < values.size(); ++i)
    result[i] = (values[i] - smallest) / (largest - smallest);
  return result;
}

std::vector<HierarchyNode> build_hierarchy_nodes(const LevelAggregation& aggregated,
                                                 const std::vector<std::string>& levels,
                                                 const PalettePreset& preset) {
  return NodeBuilder(aggregated, levels, preset).build();
}

}  // namespace trelmor::web
