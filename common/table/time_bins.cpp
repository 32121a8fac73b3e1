/*
 * Turns a date-time column into consecutive month or day bins and aggregates values over them.
 * Both kinds of bin go through one template, which finds the span of dated days, maps its ends to
 * running unit indexes, labels every unit between them and gives each row its offset from the
 * first. The resulting row-to-bin codes then serve as group codes for the aggregation.
 */
#include "common/table/time_bins.h"

#include <algorithm>

namespace trelmor {

namespace {

constexpr uint64_t kMaxCalendarBins = 3'660'000;

// Counts months without a break across year ends, so bins can be found by subtraction: December
// 2023 is 24287 and January 2024 is 24288.
int64_t month_index(int64_t day) {
  const CivilDate d = civil_from_days(day);
  return int64_t{d.year} * 12 + (d.month - 1);
}

// Bins by a calendar unit: unit_of maps a day number to the unit's running index.
template <class UnitOf, class LabelOf>
CalendarBins make_bins(const Column& dates, UnitOf unit_of, LabelOf label_of) {
  if (dates.type() != ColumnType::DateTime)
    throw TableError("calendar bins need a date-time column, but the column holds " +
                     std::string(column_type_name(dates.type())) +
                     " (convert it with to_datetime first)");
  CalendarBins out;
  // Set before the early return and the fill, since fill_by_day skips rows without a date and they
  // must still read kNoGroup.
  out.bin_of_row.assign(dates.size(), kNoGroup);
  const DaySpan span = dated_day_span(dates);
  if (span.empty()) return out;
  const int64_t first = unit_of(span.first);
  const int64_t last = unit_of(span.last);
  const uint64_t count = static_cast<uint64_t>(last - first) + 1;
  // Checked before labels are reserved, so one stray far-off date throws instead of allocating; it
  // also keeps every offset within uint32_t.
  if (count > kMaxCalendarBins)
    throw TableError("the dates span " + std::to_string(count) + " calendar bins, more than " +
                     std::to_string(kMaxCalendarBins));
  out.labels.reserve(count);
  for (int64_t u = first; u <= last; ++u) out.labels.push_back(label_of(u));
  fill_by_day(
      dates, span, [&](int64_t day) { return static_cast<uint32_t>(unit_of(day) - first); },
      out.bin_of_row);
  return out;
}

}  // namespace

DaySpan dated_day_span(const Column& dates) {
  const std::vector<int64_t>& micros = dates.int64_values();
  // The bounds start crossed, and stay so when no row is dated.
  int64_t earliest = INT64_MAX, latest = INT64_MIN;
  for (size_t i = 0; i < dates.size(); ++i) {
    if (dates.is_missing(i)) continue;
    earliest = std::min(earliest, micros[i]);
    latest = std::max(latest, micros[i]);
  }
  // Day numbers rise with the time, so the first and last days are those of these two.
  if (earliest > latest) return {};
  return {day_number(DateTime{earliest}), day_number(DateTime{latest})};
}

Column CalendarBins::label_column() const {
  std::vector<int64_t> micros(labels.size());
  for (size_t b = 0; b < labels.size(); ++b) micros[b] = labels[b].micros;
  return Column::datetimes(std::move(micros));
}

CalendarBins month_bins(const Column& dates, MonthLabel label) {
  return make_bins(dates, month_index, [label](int64_t m) {
    // Rounds down for negative indexes, where plain division rounds towards zero: -1 gives year -1
    // and month 12, not year 0 and month 0.
    const int year = static_cast<int>(m >= 0 ? m / 12 : (m - 11) / 12);
    const int month = static_cast<int>(m - int64_t{year} * 12) + 1;
    const int day = label == MonthLabel::LastDay ? days_in_month(year, month) : 1;
    return make_date(year, month, day);
  });
}

CalendarBins day_bins(const Column& dates) {
  return make_bins(
      dates, [](int64_t day) { return day; },
      [](int64_t day) { return DateTime{day * kMicrosPerDay}; });
}

Column aggregate_bins(const CalendarBins& bins, const Column& values, Aggregate kind) {
  return aggregate(bins.bin_of_row, bins.bin_count(), values, kind);
}

Table sum_by_month(const Table& table, const std::string& date_column,
                   const std::string& value_column, MonthLabel label) {
  const CalendarBins bins = month_bins(table.column(date_column), label);
  const Column sums = aggregate_bins(bins, table.column(value_column), Aggregate::Sum);
  Table out;
  out.set_column(date_column, bins.label_column());
  out.set_column(value_column, sums);
  return out;
}

}  // namespace trelmor
