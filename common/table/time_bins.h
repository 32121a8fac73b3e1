#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/dates/datetime.h"
#include "common/table/aggregation.h"

namespace trelmor {

// The day numbers of the earliest and latest dated rows of a column of date-times (or of
// int64 microseconds); empty when no row is dated. Other columns throw std::logic_error.
struct DaySpan {
  int64_t first = 0;
  int64_t last = -1;
  bool empty() const { return first > last; }
};
DaySpan dated_day_span(const Column& dates);

// Sets out[row] = of_day(day number of the row's date) for every dated row of `dates`, whose
// days lie in `span`; rows without a date keep their value. A sales table has far more rows
// than days: when the rows outnumber the span's days, each day is worked out once.
template <class T, class OfDay>
void fill_by_day(const Column& dates, DaySpan span, OfDay of_day, std::vector<T>& out) {
  if (span.empty()) return;
  const std::vector<int64_t>& micros = dates.int64_values();
  const size_t n = dates.size();
  const uint64_t days = static_cast<uint64_t>(span.last - span.first) + 1;
  if (days <= n) {
    std::vector<T> by_day(days);
    for (uint64_t d = 0; d < days; ++d) by_day[d] = of_day(span.first + static_cast<int64_t>(d));
    for (size_t i = 0; i < n; ++i)
      if (!dates.is_missing(i))
        out[i] = by_day[static_cast<size_t>(day_number(DateTime{micros[i]}) - span.first)];
    return;
  }
  for (size_t i = 0; i < n; ++i)
    if (!dates.is_missing(i)) out[i] = of_day(day_number(DateTime{micros[i]}));
}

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
