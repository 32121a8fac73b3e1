#include "common/table/time_bins.h"

#include <algorithm>

namespace trelmor {

namespace {

constexpr uint64_t kMaxCalendarBins = 3'660'000;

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
  const auto& micros = dates.int64_values();
  const size_t n = dates.size();
  CalendarBins out;
  out.bin_of_row.assign(n, kNoGroup);
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    if (dates.is_missing(i)) continue;
    lo = std::min(lo, micros[i]);
    hi = std::max(hi, micros[i]);
  }
  if (lo > hi) return out;
  const int64_t first = unit_of(day_number(DateTime{lo}));
  const int64_t last = unit_of(day_number(DateTime{hi}));
  const uint64_t count = static_cast<uint64_t>(last - first) + 1;
  if (count > kMaxCalendarBins)
    throw TableError("the dates span " + std::to_string(count) + " calendar bins, more than " +
                     std::to_string(kMaxCalendarBins));
  out.labels.reserve(count);
  for (int64_t u = first; u <= last; ++u) out.labels.push_back(label_of(u));
  // Rows far outnumber the days they span in a sales table: each day's bin is worked out
  // once rather than once per row.
  const int64_t first_day = day_number(DateTime{lo});
  const uint64_t days = static_cast<uint64_t>(day_number(DateTime{hi}) - first_day) + 1;
  if (days <= n) {
    std::vector<uint32_t> bin_of_day(days);
    for (uint64_t d = 0; d < days; ++d)
      bin_of_day[d] = static_cast<uint32_t>(unit_of(first_day + static_cast<int64_t>(d)) - first);
    for (size_t i = 0; i < n; ++i)
      if (!dates.is_missing(i))
        out.bin_of_row[i] =
            bin_of_day[static_cast<size_t>(day_number(DateTime{micros[i]}) - first_day)];
    return out;
  }
  for (size_t i = 0; i < n; ++i)
    if (!dates.is_missing(i))
      out.bin_of_row[i] = static_cast<uint32_t>(unit_of(day_number(DateTime{micros[i]})) - first);
  return out;
}

}  // namespace

Column CalendarBins::label_column() const {
  std::vector<int64_t> micros(labels.size());
  for (size_t b = 0; b < labels.size(); ++b) micros[b] = labels[b].micros;
  return Column::datetimes(std::move(micros));
}

CalendarBins month_bins(const Column& dates, MonthLabel label) {
  return make_bins(dates, month_index, [label](int64_t m) {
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
