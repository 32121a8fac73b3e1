#pragma once

#include <string_view>

#include "common/table/table.h"

namespace trelmor::analysis {

// "Высокий" above 1.2, "Низкий" below 0.8, otherwise (bounds and NaN included) "Средний".
std::string_view season_type(double index);

// "Сезонность_по_месяцам" from the year-month detail table (month name and sales):
// the mean monthly sum per month name, highest first (ties in name order), with the
// seasonal index against the mean of those averages and the season type.
Table seasonality_by_month(const Table& detail);

}  // namespace trelmor::analysis
