#include "common/io/header_names.h"

#include <unordered_set>

namespace trelmor {

std::vector<ColumnName> make_unique_column_names(const std::vector<std::optional<ColumnName>>& header) {
  std::vector<ColumnName> names;
  names.reserve(header.size());
  std::unordered_set<std::string> taken;
  for (size_t i = 0; i < header.size(); ++i) {
    ColumnName name = (header[i] && !header[i]->text.empty()) ? *header[i]
                                                             : ColumnName("Unnamed: " + std::to_string(i));
    if (taken.count(name.text)) {
      const std::string base = name.text;
      for (size_t k = 1;; ++k) {
        std::string candidate = base + "." + std::to_string(k);
        if (!taken.count(candidate)) {
          name = ColumnName(std::move(candidate));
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
