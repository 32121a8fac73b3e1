#include "desktop/analysis/calendar_columns.h"

#include <algorithm>
#include <array>
#include <memory>

#include "common/table/coercion.h"
#include "desktop/analysis/column_names.h"

namespace trelmor::analysis {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Spans of up to this many days get a table of their calendar dates, so that each day is
// converted once rather than once per row.
constexpr int64_t kMaxTabulatedDays = 1 << 16;

// One calendar field per dated row.
template <class Field>
Column calendar_field(const Column& dates, Field field) {
  const size_t n = dates.size();
  std::vector<int64_t> values(n, 0);
  std::vector<uint8_t> missing(n, 0);
  const auto& micros = dates.int64_values();
  int64_t earliest = INT64_MAX, latest = INT64_MIN;
  for (size_t i = 0; i < n; ++i) {
    if (dates.is_missing(i)) continue;
    earliest = std::min(earliest, micros[i]);
    latest = std::max(latest, micros[i]);
  }
  // Day numbers rise with the time, so the first and last days are those of these two.
  const int64_t first_day = earliest <= latest ? day_number(DateTime{earliest}) : 0;
  const int64_t last_day = earliest <= latest ? day_number(DateTime{latest}) : -1;
  const bool tabulate = first_day <= last_day && last_day - first_day < kMaxTabulatedDays;
  std::vector<int64_t> by_day;
  if (tabulate) {
    by_day.resize(static_cast<size_t>(last_day - first_day + 1));
    for (int64_t d = first_day; d <= last_day; ++d)
      by_day[static_cast<size_t>(d - first_day)] = field(civil_from_days(d));
  }
  for (size_t i = 0; i < n; ++i) {
    if (dates.is_missing(i)) {
      missing[i] = 1;
      continue;
    }
    const int64_t day = day_number(DateTime{micros[i]});
    values[i] =
        tabulate ? by_day[static_cast<size_t>(day - first_day)] : field(civil_from_days(day));
  }
  return Column::int64s(std::move(values), std::move(missing));
}

}  // namespace

const Column& convert_date_column(Table& df, const std::string& date_col) {
  // A converted column converts to itself: keep it rather than copy it.
  if (df.column(date_col).type() != ColumnType::DateTime)
    df.set_column(date_col, to_datetime(df.column(date_col)));
  return df.column(date_col);
}

void write_year_column(Table& df, const std::string& date_col) {
  Column years =
      calendar_field(df.column(date_col), [](const CivilDate& d) { return int64_t{d.year}; });
  df.set_column(column_name::kYear, std::move(years));
}

void write_month_columns(Table& df, const std::string& date_col) {
  Column months =
      calendar_field(df.column(date_col), [](const CivilDate& d) { return int64_t{d.month}; });

  // Month names share one dictionary whose code k is month k + 1.
  auto names = std::make_shared<TextDictionary>();
  for (const char* name : kMonthNames) names->intern(name);
  const auto& numbers = months.int64_values();
  std::vector<uint32_t> codes(months.size(), 0);
  for (size_t i = 0; i < codes.size(); ++i)
    if (!months.is_missing(i)) codes[i] = static_cast<uint32_t>(numbers[i] - 1);
  Column month_names = Column::texts(std::move(codes), std::move(names), months.missing_mask());

  df.set_column(column_name::kMonth, std::move(months));
  df.set_column(column_name::kMonthName, std::move(month_names));
}

}  // namespace trelmor::analysis
