#include "desktop/dashboard/model/treemap_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace trelmor::dashboard {

namespace {

// The largest aspect ratio among areas [first, last) laid along a side of this length.
double worst_ratio(const std::vector<double>& areas, size_t first, size_t last, double side) {
  double sum = 0, smallest = areas[first], largest = areas[first];
  for (size_t i = first; i < last; ++i) {
    sum += areas[i];
    smallest = std::min(smallest, areas[i]);
    largest = std::max(largest, areas[i]);
  }
  const double side2 = side * side, sum2 = sum * sum;
  return std::max(side2 * largest / sum2, sum2 / (side2 * smallest));
}

}  // namespace

std::vector<TreemapRect> squarify(const std::vector<double>& values, const TreemapRect& box) {
  if (!(box.width > 0) || !(box.height > 0) || !std::isfinite(box.width * box.height))
    throw std::invalid_argument("the treemap box has no area");
  double total = 0;
  for (double v : values) {
    if (!std::isfinite(v) || v <= 0)
      throw std::invalid_argument("treemap values must be finite and positive");
    total += v;
  }
  if (!std::isfinite(total)) throw std::invalid_argument("the treemap total is not finite");

  std::vector<double> areas(values.size());
  const double scale = box.width * box.height / total;
  for (size_t i = 0; i < values.size(); ++i) areas[i] = values[i] * scale;

  std::vector<TreemapRect> out;
  out.reserve(values.size());
  TreemapRect rest = box;
  size_t start = 0;
  while (start < areas.size()) {
    // A wide box takes its row as a column on the left, a tall one as a row at the bottom.
    const bool column = rest.width >= rest.height;
    const double side = column ? rest.height : rest.width;
    size_t end = start + 1;
    while (end < areas.size() &&
           worst_ratio(areas, start, end + 1, side) <= worst_ratio(areas, start, end, side))
      ++end;
    double row_area = 0;
    for (size_t i = start; i < end; ++i) row_area += areas[i];
    const bool last_row = end == areas.size();
    const double thickness = last_row ? (column ? rest.width : rest.height) : row_area / side;
    double offset = 0;
    for (size_t i = start; i < end; ++i) {
      // The last entry of a row ends exactly at the box's edge, so rounding leaves no gap.
      const double length = i + 1 == end ? side - offset : areas[i] / thickness;
      if (column)
        out.push_back({rest.x, rest.y + offset, thickness, length});
      else
        out.push_back({rest.x + offset, rest.y, length, thickness});
      offset += length;
    }
    if (column) {
      rest.x += thickness;
      rest.width -= thickness;
    } else {
      rest.y += thickness;
      rest.height -= thickness;
    }
    start = end;
  }
  return out;
}

std::vector<std::string> set3_colours(size_t n) {
  static constexpr std::array<const char*, 12> kSet3 = {"#8dd3c7", "#ffffb3", "#bebada", "#fb8072",
                                                        "#80b1d3", "#fdb462", "#b3de69", "#fccde5",
                                                        "#d9d9d9", "#bc80bd", "#ccebc5", "#ffed6f"};
  std::vector<std::string> out;
  out.reserve(n);
  const double step = n > 1 ? 1.0 / static_cast<double>(n - 1) : 0.0;
  for (size_t i = 0; i < n; ++i) {
    // The last position is exactly 1, as an evenly spaced range ends on its stop.
    const double p = (n > 1 && i + 1 == n) ? 1.0 : static_cast<double>(i) * step;
    const size_t index = std::min<size_t>(static_cast<size_t>(std::floor(p * 12)), 11);
    out.emplace_back(kSet3[index]);
  }
  return out;
}

}  // namespace trelmor::dashboard
