/*
 * Pairs categories with palette colours by position and looks them up by name.
 */
#include "desktop/dashboard/model/category_colours.h"

#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/treemap_layout.h"

namespace trelmor::dashboard {

CategoryColours::CategoryColours(const std::vector<std::string>& order) {
  const std::vector<std::string> palette = set3_colours(order.size());
  // emplace keeps the first colour of a repeated category, though the repeat still uses up a
  // palette place.
  for (size_t i = 0; i < order.size(); ++i) colours_.emplace(order[i], palette[i]);
}

std::string CategoryColours::of(const std::string& category) const {
  const auto found = colours_.find(category);
  return found != colours_.end() ? found->second : std::string(kBottomGrey);
}

}  // namespace trelmor::dashboard
