/*
 * Builds a text column by interning the labels in order and using the indices as text codes, so
 * labels must be distinct.
 */
#include "desktop/analysis/label_column.h"

#include <memory>

namespace trelmor::analysis {

Column label_column(std::span<const uint8_t> index, std::span<const std::string_view> labels) {
  auto dictionary = std::make_shared<TextDictionary>();
  for (std::string_view label : labels) dictionary->intern(label);
  return Column::texts(std::vector<uint32_t>(index.begin(), index.end()), std::move(dictionary));
}

}  // namespace trelmor::analysis
