#pragma once

#include <string_view>

namespace trelmor {

// Texts that stand for a missing cell when read from a file (CSV fields, workbook text
// cells), compared exactly (case and spacing matter):
//   the empty text, "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan",
//   "1.#IND", "1.#QNAN", "<NA>", "N/A", "n/a", "NULL", "null", "NaN", "nan", "None".
// "NA" is deliberately not among them: it is also a region and a country code.
bool is_missing_marker(std::string_view text);

}  // namespace trelmor
