#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/table/table.h"

namespace trelmor::analysis {

constexpr size_t kForecastDays = 30;
constexpr size_t kForecastSeasonDays = 7;
constexpr size_t kLineWindowDays = 90;
constexpr size_t kMinimumGroupRows = 3;
// A daily forecast of 30 days gains nothing from more than ten years of days, while a model
// fit costs time in proportion to the days: one mistyped year in a file would otherwise
// make a series of millions of days. A longer series goes to the line.
constexpr size_t kMaxModelFitDays = 3653;

// What the forecasts of one run share: the date column and the horizon (future_dates).
struct ForecastSetup {
  std::string date_col;
  std::vector<DateTime> horizon;
};

// The kForecastDays consecutive days after `latest`, each at latest's time of day.
std::vector<DateTime> forecast_horizon(DateTime latest);

// Sum of the sales per calendar day, from the earliest day of `dates` to its latest, 0
// for a day without rows; rows with a missing date count nowhere. Empty without dates.
std::vector<double> daily_sales(const Column& dates, const Column& sales);

// Which model gave a group's forecast.
enum class ForecastLevel { SeasonalHoltWinters, TrendHoltWinters, Line };

struct SeriesForecast {
  ForecastLevel level = ForecastLevel::Line;
  std::vector<double> values;  // kForecastDays values, not rounded
};

// The fallback chain on a daily series of at least one value: the seasonal Holt-Winters
// model (weekly season), else the trend-only one (neither for a series of more than
// kMaxModelFitDays values), else a line: over the last up to 90
// values, max(0, last value + slope × i) for day i, or the one day's value on every day
// when the series has a single value. The models' values are kept as they are, negative
// ones too.
SeriesForecast forecast_series(std::span<const double> daily);

// The last level of the chain, for a series of at least one value: the least-squares
// slope over the last up to 90 values, continued from the latest value and held at 0 or
// above; a single value is repeated on every day.
std::vector<double> forecast_line(std::span<const double> daily);

// v rounded to two decimals by its exact binary value, a tie (an exact binary half such
// as 0.125) to the even neighbour: as printf("%.2f") rounds, so a table value and its
// text agree. Non-finite values stay as they are.
double round_to_cents(double v);

// The forecast of one group, from the group's rows of the working table (holding the date
// column, column_name::kSales and the group's column): no forecast (nullopt) for fewer than 3 rows
// or daily sales summing to 0; otherwise kForecastDays rows with the group's column (the
// group's value in its own type, from the first row), "Дата" (the horizon) and
// "Прогноз_Продажи" (the forecast rounded to cents). The i-th value continues the
// group's own latest day whatever the horizon's first day. Its cost follows the rows and at
// most kMaxModelFitDays days, however far apart the dates are.
std::optional<Table> forecast_group(const Table& group, const std::string& group_column,
                                    const ForecastSetup& setup);

// What forecast_group gives as "Прогноз_Продажи" for the group made of the rows `rows`
// (ascending) of a date-time column and a float64 sales column, read where they are rather
// than copied out: nullopt for no forecast, otherwise the kForecastDays rounded values.
std::optional<std::vector<double>> forecast_group_rows(const Column& dates, const Column& sales,
                                                       std::span<const uint32_t> rows);

}  // namespace trelmor::analysis
