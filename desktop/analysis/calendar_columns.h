#pragma once

#include <string>

#include "common/table/table.h"

namespace trelmor::analysis {

// The calendar columns that the date steps write into the working table. Each is missing
// where the date is missing.

// Replaces the date column by its date coercion; returns the converted column.
const Column& convert_date_column(Table& df, const std::string& date_col);

// "Год": the year of each date (int64).
void write_year_column(Table& df, const std::string& date_col);

// "Месяц" (month number 1-12, int64) and "Месяц_название" (English month name), in that order.
void write_month_columns(Table& df, const std::string& date_col);

}  // namespace trelmor::analysis
