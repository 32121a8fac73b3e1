#pragma once

#include <string>

#include "common/table/column.h"

namespace trelmor::web {

// The text form of a category value, used as a node label:
//   whole numbers     decimal digits ("42", "-7");
//   fractional        shortest text that reads back as the same double ("2.5", "0.1"); a whole
//                     value within ±2^53 has no decimals ("3" for 3.0, "0" for -0.0);
//   true/false        "True" / "False";
//   date-time         "YYYY-MM-DD" at midnight, "YYYY-MM-DD HH:MM:SS" otherwise;
//   text              the text itself.
// A missing cell gives an empty text (grouping never lets one through).
std::string category_text(const Column& column, size_t row);
std::string category_text(const Cell& cell);

}  // namespace trelmor::web
