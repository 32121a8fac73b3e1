#include "common/io/detail/header_names.h"

#include <unordered_map>
#include <unordered_set>

namespace trelmor {

std::vector<ColumnName> make_unique_column_names(
    const std::vector<std::optional<ColumnName>>& header) {
  std::vector<ColumnName> names;
  names.reserve(header.size());
  std::unordered_set<std::string> taken;
  // The next suffix to try for each repeated name: names are only ever added, so every
  // suffix below it is taken, and a header of thousands of equal names stays linear.
  std::unordered_map<std::string, size_t> next_suffix;
  for (size_t i = 0; i < header.size(); ++i) {
    ColumnName name = (header[i] && !header[i]->text.empty())
                          ? *header[i]
                          : ColumnName("Unnamed: " + std::to_string(i));
    if (taken.count(name.text)) {
      const std::string base = name.text;
      size_t& k = next_suffix.try_emplace(base, 1).first->second;
      for (;; ++k) {
        std::string candidate = base + "." + std::to_string(k);
        if (!taken.count(candidate)) {
          name = ColumnName(std::move(candidate));
          ++k;
          break;
        }
      }
    }
    taken.insert(name.text);
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace trelmor
