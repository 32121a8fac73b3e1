#pragma once

#include <string_view>

namespace trelmor {

// Whether a text of 1 to 8 bytes is one of the markers below; see is_missing_marker.
bool is_listed_missing_marker(std::string_view text);

// Texts that stand for a missing cell when read from a file (CSV fields, workbook text
// cells), compared exactly (case and spacing matter):
//   the empty text, "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan",
//   "1.#IND", "1.#QNAN", "<NA>", "N/A", "n/a", "NULL", "null", "NaN", "nan", "None".
// "NA" is deliberately not among them: it is also a region and a country code.
inline bool is_missing_marker(std::string_view text) {
  if (text.empty()) return true;
  // Most texts are told apart by their length or their first byte alone.
  if (text.size() > 8) return false;
  switch (text[0]) {
    case '#':
    case '-':
    case '1':
    case '<':
    case 'N':
    case 'n': return is_listed_missing_marker(text);
    default: return false;
  }
}

}  // namespace trelmor
