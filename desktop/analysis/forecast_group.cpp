/*
 * Turns one group's sales rows into a 30-day forecast: rows are summed per calendar day, the daily
 * series goes down a chain of models ending in a straight line, and the values are rounded to
 * cents. A series spanning more than kMaxModelFitDays skips the models, and its full array of days
 * is not built. forecast_group works on a group's own table and returns a table, while
 * forecast_group_rows reads chosen rows of shared columns. The two paths repeat the same row
 * filter, order of additions and thresholds, so a change to one has to be made in the other.
 */
#include "desktop/analysis/forecast_group.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/table/compensated_sum.h"
#include "common/table/time_bins.h"
#include "common/text/message_text.h"
#include "desktop/analysis/analysis_error.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/statistics/holt_winters.h"
#include "desktop/analysis/statistics/line_fit.h"

namespace trelmor::analysis {

namespace {

std::optional<std::vector<double>> holt_winters_forecast(std::span<const double> daily,
                                                         Seasonality seasonality) {
  // The limit is inclusive: 3653 days are still fitted, 3654 are refused. Both model levels come
  // through here, so a longer series ends at the line.
  if (daily.size() > kMaxModelFitDays) return std::nullopt;
  try {
    // The fit and the forecast both sit inside the try, so a std::exception from either one only
    // rules out this model.
    return fit_holt_winters(daily, seasonality, kForecastSeasonDays).forecast(kForecastDays);
  } catch (const std::exception&) {
    return std::nullopt;  // the next level takes over
  }
}

struct DaySpan {
  int64_t first = 0;
  int64_t last = -1;
  // Both end days count: first 10 and last 12 give 3, and the default 0 and -1 give 0. Call it
  // only after checking last >= first, because the extreme values day_span starts from would
  // overflow the subtraction.
  uint64_t days() const { return static_cast<uint64_t>(last - first + 1); }
};

DaySpan day_span(const Column& dates) {
  // Starting from the opposite extremes lets the first dated row set both ends; with no dated row,
  // last stays below first, which is how callers recognise an empty span.
  DaySpan span{INT64_MAX, INT64_MIN};
  for (size_t i = 0; i < dates.size(); ++i) {
    // Only the date decides here: a dated row with missing sales still widens the span, and its
    // day then counts as 0.
    if (dates.is_missing(i)) continue;
    const int64_t day = day_number(dates.datetime_at(i));
    span.first = std::min(span.first, day);
    span.last = std::max(span.last, day);
  }
  return span;
}

// The daily series' sum, straight from the rows.
double dated_sales_total(const Column& dates, const Column& sales) {
  CompensatedSum total;
  for (size_t i = 0; i < dates.size(); ++i)
    if (!dates.is_missing(i) && !sales.is_missing(i)) total.add(sales.number_at(i));
  return total.value();
}

// The last `days` values of daily_sales(dates, sales) for a series ending on `last_day`,
// without building the days before them.
std::vector<double> recent_daily_sales(const Column& dates, const Column& sales, size_t days,
                                       int64_t last_day) {
  std::vector<CompensatedSum> sums(days);
  // Both ends are included: with last_day 100 and 90 days, first_day is 11 and day 100 lands at
  // index 89.
  const int64_t first_day = last_day - static_cast<int64_t>(days) + 1;
  for (size_t i = 0; i < dates.size(); ++i) {
    if (dates.is_missing(i) || sales.is_missing(i)) continue;
    const int64_t day = day_number(dates.datetime_at(i));
    // Earlier days are dropped. There is no upper check, so last_day must be the latest day in
    // dates; otherwise the index would run past sums.
    if (day >= first_day) sums[static_cast<size_t>(day - first_day)].add(sales.number_at(i));
  }
  std::vector<double> daily;
  for (const CompensatedSum& s : sums) daily.push_back(s.value());
  return daily;
}

// The forecast of a dated group: the whole chain on its daily series, or, for a series too
// long for the models, the line on the series' last days alone; nullopt when the series
// sums to 0.
std::optional<std::vector<double>> forecast_dated_sales(const Column& dates, const Column& sales) {
  if (dates.type() == ColumnType::DateTime && sales.is_number()) {
    const DaySpan span = day_span(dates);
    // The order of the two tests matters: days() may only be asked of a span that holds a dated
    // row.
    if (span.last >= span.first && span.days() > kMaxModelFitDays) {
      // The zero test covers the whole series rather than the window, so a group with sales only
      // before its last 90 days still gets a forecast.
      if (dated_sales_total(dates, sales) == 0) return std::nullopt;
      return forecast_line(recent_daily_sales(dates, sales, kLineWindowDays, span.last));
    }
  }
  const std::vector<double> daily = daily_sales(dates, sales);
  CompensatedSum total;
  for (double v : daily) total.add(v);
  // The sum is what counts, not whether sales exist: days of 5 and -5 cancel out and give no
  // forecast.
  if (daily.empty() || total.value() == 0) return std::nullopt;
  return forecast_series(daily).values;
}

}  // namespace

std::vector<DateTime> forecast_horizon(DateTime latest) {
  std::vector<DateTime> days;
  // Counting from 1 makes the first forecast day the one after latest.
  for (size_t i = 1; i <= kForecastDays; ++i)
    days.push_back(DateTime{latest.micros + static_cast<int64_t>(i) * kMicrosPerDay});
  return days;
}

std::vector<double> daily_sales(const Column& dates, const Column& sales) {
  const CalendarBins bins = day_bins(dates);
  const Column sums = aggregate_bins(bins, sales, Aggregate::Sum).to_float64();
  return sums.float64_values();
}

std::vector<double> forecast_line(std::span<const double> daily) {
  if (daily.empty()) throw AnalysisError("a line forecast needs at least one value");
  std::vector<double> values(kForecastDays);
  // One point has no slope, so its value is repeated as it is, without the floor at 0 applied to
  // the line below.
  if (daily.size() == 1) {
    std::fill(values.begin(), values.end(), daily[0]);
    return values;
  }
  // A series of 200 values is cut to its last 90, one of 20 is used whole.
  const std::span<const double> window = daily.last(std::min(daily.size(), kLineWindowDays));
  const double slope = least_squares_line(window).slope;
  // Only the slope comes from the fit; the line starts at the last actual value. With last 5 and
  // slope -2 the values are 3, 1, 0, 0 and so on.
  const double last = window.back();
  for (size_t i = 1; i <= kForecastDays; ++i)
    values[i - 1] = std::max(0.0, last + slope * static_cast<double>(i));
  return values;
}

SeriesForecast forecast_series(std::span<const double> daily) {
  // The order is the preference: the first model that yields values wins and sets the reported
  // level. The line has no fallback, and its AnalysisError for an empty series reaches the caller.
  if (auto values = holt_winters_forecast(daily, Seasonality::Additive))
    return {ForecastLevel::SeasonalHoltWinters, std::move(*values)};
  if (auto values = holt_winters_forecast(daily, Seasonality::None))
    return {ForecastLevel::TrendHoltWinters, std::move(*values)};
  return {ForecastLevel::Line, forecast_line(daily)};
}

double round_to_cents(double v) {
  if (!std::isfinite(v)) return v;
  // With a sign, the point and two decimals, the longest text is 313 characters, so to_chars has
  // room for every finite value.
  char text[400];  // the largest double has 309 digits before the point
  const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 2);
  double rounded = v;
  // Reading the text back gives the double nearest to the printed decimal. 2.675 is stored
  // slightly below its written value and becomes 2.67; -0.001 becomes negative zero.
  std::from_chars(text, written.ptr, rounded);
  return rounded;
}

std::optional<Table> forecast_group(const Table& group, const std::string& group_column,
                                    const ForecastSetup& setup) {
  // This counts rows as they stand, including those whose date or sales are missing.
  if (group.row_count() < kMinimumGroupRows) return std::nullopt;
  std::optional<std::vector<double>> forecast =
      forecast_dated_sales(group.column(setup.date_col), group.column(column_name::kSales));
  if (!forecast) return std::nullopt;
  std::vector<double> values = std::move(*forecast);
  for (double& v : values) v = round_to_cents(v);
  std::vector<int64_t> dates;
  // The horizon must hold kForecastDays dates, as forecast_horizon makes them, to line up with the
  // other two columns.
  for (DateTime d : setup.horizon) dates.push_back(d.micros);
  // Taking row 0 kForecastDays times repeats the group's value in its own type; the row minimum
  // above guarantees that row 0 exists.
  const std::vector<uint32_t> first_row(kForecastDays, 0);

  const std::optional<size_t> key = group.index_of(group_column);
  if (!key) throw TableError("no column " + quoted_name(group_column) + " among the group's rows");
  Table out;
  out.set_column(group.name(*key), group.column(*key).take(first_row));
  out.set_column(column_name::kForecastDate, Column::datetimes(std::move(dates)));
  out.set_column(column_name::kForecastSales, Column::float64s(std::move(values)));
  return out;
}

std::optional<std::vector<double>> forecast_group_rows(const Column& dates, const Column& sales,
                                                       std::span<const uint32_t> rows) {
  // The raw value vectors are read directly below, so the types must match exactly; an integer
  // sales column is refused here.
  if (dates.type() != ColumnType::DateTime || sales.type() != ColumnType::Float64)
    throw std::invalid_argument("a group's rows need a date-time and a float64 column");
  if (rows.size() < kMinimumGroupRows) return std::nullopt;
  const std::vector<int64_t>& micros = dates.int64_values();
  const std::vector<double>& amounts = sales.float64_values();
  // As daily_sales and forecast_dated_sales do on the group's own table: the same rows in
  // the same order, so every sum is the same to the last bit.
  DaySpan span{INT64_MAX, INT64_MIN};
  for (uint32_t r : rows) {
    if (dates.is_missing(r)) continue;
    const int64_t day = day_number(DateTime{micros[r]});
    span.first = std::min(span.first, day);
    span.last = std::max(span.last, day);
  }
  if (span.last < span.first) return std::nullopt;  // no dated row: an empty series
  // The sums need both a date and an amount, whereas the span above needed only a date.
  auto counted = [&](uint32_t r) { return !dates.is_missing(r) && !sales.is_missing(r); };
  std::optional<std::vector<double>> forecast;
  if (span.days() > kMaxModelFitDays) {
    // The total is added row by row here, as dated_sales_total does, while the shorter branch adds
    // up the daily sums, as forecast_dated_sales does. Swapping them could change the last bits
    // and so the comparison with 0.
    CompensatedSum total;
    for (uint32_t r : rows)
      if (counted(r)) total.add(amounts[r]);
    if (total.value() == 0) return std::nullopt;
    std::vector<CompensatedSum> sums(kLineWindowDays);
    const int64_t first_day = span.last - static_cast<int64_t>(kLineWindowDays) + 1;
    for (uint32_t r : rows) {
      if (!counted(r)) continue;
      const int64_t day = day_number(DateTime{micros[r]});
      if (day >= first_day) sums[static_cast<size_t>(day - first_day)].add(amounts[r]);
    }
    std::vector<double> recent;
    for (const CompensatedSum& sum : sums) recent.push_back(sum.value());
    forecast = forecast_line(recent);
  } else {
    // The branch condition caps this array at kMaxModelFitDays entries, and every index fits
    // because span was taken from the same rows.
    std::vector<CompensatedSum> sums(span.days());
    for (uint32_t r : rows)
      if (counted(r))
        sums[static_cast<size_t>(day_number(DateTime{micros[r]}) - span.first)].add(amounts[r]);
    std::vector<double> daily(sums.size());
    CompensatedSum total;
    for (size_t d = 0; d < daily.size(); ++d) {
      daily[d] = sums[d].value();
      total.add(daily[d]);
    }
    if (total.value() == 0) return std::nullopt;
    forecast = forecast_series(daily).values;
  }
  for (double& v : *forecast) v = round_to_cents(v);
  return forecast;
}

}  // namespace trelmor::analysis
