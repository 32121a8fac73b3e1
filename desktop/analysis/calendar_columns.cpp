/*
 * Turns a date column into a real date-time column in place and derives year, month number and
 * month name columns from it. The two writers share calendar_field, which computes one calendar
 * part per day and copies the gaps of the date column. They do not convert anything themselves, so
 * the date column should have gone through convert_date_column first.
 */
#include "desktop/analysis/calendar_columns.h"

#include <algorithm>
#include <array>
#include <memory>

#include "common/table/coercion.h"
#include "common/table/time_bins.h"
#include "desktop/analysis/column_names.h"

namespace trelmor::analysis {

namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// One calendar field per dated row.
template <class Field>
Column calendar_field(const Column& dates, Field field) {
  const size_t n = dates.size();
  std::vector<int64_t> values(n, 0);
  std::vector<uint8_t> missing(n, 0);
  // The mask comes straight from the dates, so the 0 that a dateless row starts with is not taken
  // for a year or month.
  for (size_t i = 0; i < n; ++i) missing[i] = dates.is_missing(i) ? 1 : 0;
  fill_by_day(
      dates, dated_day_span(dates),
      [&field](int64_t day) { return int64_t{field(civil_from_days(day))}; }, values);
  return Column::int64s(std::move(values), std::move(missing));
}

}  // namespace

const Column& convert_date_column(Table& df, const std::string& date_col) {
  // A converted column converts to itself: keep it rather than copy it.
  if (df.column(date_col).type() != ColumnType::DateTime)
    df.set_column(date_col, to_datetime(df.column(date_col)));
  // Looked up again after the replacement, so the reference is to the column now in the table.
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
  // March is month 3 and gets code 2. Dateless rows keep code 0, which is also January's, so only
  // the mask tells them apart.
  for (size_t i = 0; i < codes.size(); ++i)
    if (!months.is_missing(i)) codes[i] = static_cast<uint32_t>(numbers[i] - 1);
  Column month_names = Column::texts(std::move(codes), std::move(names), months.missing_mask());

  // The months are moved away only here, after the names have read their numbers and mask.
  df.set_column(column_name::kMonth, std::move(months));
  df.set_column(column_name::kMonthName, std::move(month_names));
}

}  // namespace trelmor::analysis
