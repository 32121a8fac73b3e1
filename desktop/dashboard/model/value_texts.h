#pragma once

#include <string>

#include "common/table/column.h"

namespace trelmor::dashboard {

// How a category or product value reads in a list, on an axis or in a treemap: texts as
// they are, whole numbers without a point, fractional ones in their shortest exact form
// ("2.5", "3.0"), true/false as "True"/"False", date-times as "YYYY-MM-DD HH:MM:SS"
// ("YYYY-MM-DD" at midnight); a missing value is "nan".
std::string value_text(const Cell& cell);
std::string value_text(const Column& column, size_t row);

// A share of a total as a percent text with one decimal: "23.5%".
std::string share_text(double share_percent);

}  // namespace trelmor::dashboard
