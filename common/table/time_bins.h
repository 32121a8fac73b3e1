#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/table/aggregation.h"

namespace trelmor {

// Calendar bins of a date-time column: one bin per calendar month (or day) from the one
// holding the earliest date to the one holding the latest, empty ones included. A bin holds
// every moment of its month (day): 2024-01-31 23:59 is in January. Rows with a missing date
// are in no bin (kNoGroup). A column without dates gives no bins. The column must hold
// date-times (convert with to_datetime first); anything else throws TableError, and so does
// a span of more than 3,660,000 bins (ten thousand years of days).

enum class MonthLabel {
  LastDay,   // the month's last day at midnight: 2024-01-31 00:00 for January 2024
  FirstDay,  // the month's first day at midnight: 2024-01-01 00:00
};

struct CalendarBins {
  std::vector<uint32_t> bin_of_row;  // per row: bin index or kNoGroup
  std::vector<DateTime> labels;      // per bin, ascending

  size_t bin_count() const { return labels.size(); }
  // The labels as a date-time column.
  Column label_column() const;
};

CalendarBins month_bins(const Column& dates, MonthLabel label);
// Day bins are labelled by the day at midnight.
CalendarBins day_bins(const Column& dates);

// One cell per bin, as aggregate() gives per group: a sum over an empty bin is 0, a count 0.
Column aggregate_bins(const CalendarBins& bins, const Column& values, Aggregate kind);

// Two columns: the month labels under the date column's name, and the sum of the value
// column per month under the value column's name.
Table sum_by_month(const Table& table, const std::string& date_column,
                   const std::string& value_column, MonthLabel label);

}  // namespace trelmor
