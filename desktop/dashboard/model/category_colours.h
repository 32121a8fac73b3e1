#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace trelmor::dashboard {

// One colour per category for the whole run: the "Set3" colour at the category's place in
// the run's full category order. The pie and the treemap read it from here, so a category
// looks the same on both and keeps its colour when the filters narrow the rows.
class CategoryColours {
 public:
  CategoryColours() = default;
  // `order`: every category of the run, as the charts write it, in list order.
  explicit CategoryColours(const std::vector<std::string>& order);

  bool empty() const { return colours_.empty(); }
  // "#rrggbb"; a category the run did not have gets a neutral grey.
  std::string of(const std::string& category) const;

 private:
  std::unordered_map<std::string, std::string> colours_;
};

}  // namespace trelmor::dashboard
