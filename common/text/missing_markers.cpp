/*
 * Settles by exact comparison what the inline length and first-byte checks let through.
 */
#include "common/text/missing_markers.h"

#include <array>

namespace trelmor {

bool is_listed_missing_marker(std::string_view text) {
  // A new entry must also pass is_missing_marker's 8-byte and first-byte checks.
  static constexpr std::array<std::string_view, 17> kMarkers = {
      "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
      "<NA>", "N/A",      "n/a", "NULL",    "null",     "NaN",  "nan",  "None"};
  for (std::string_view m : kMarkers)
    if (m == text) return true;
  return false;
}

}  // namespace trelmor
