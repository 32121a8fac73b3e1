#include <algorithm>
#include <exception>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/parallel/worker_pool.h"
#include "common/table/grouping.h"
#include "common/table/ranking.h"
#include "desktop/analysis/analysis_error.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/calendar_columns.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/forecast_group.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

constexpr size_t kTopProducts = 20;

// Converts the date column to date-times, drops the rows without a date and puts the rest
// in date order (equal dates keep their order); returns the latest date.
DateTime trim_and_sort(Table& df, const std::string& date_col) {
  convert_date_column(df, date_col);
  // Missing dates sort last, so the dated rows in date order are a prefix of the order. The
  // columns are reordered in their own storage: no second copy of the working table.
  const std::vector<uint32_t> order = sorted_row_order(df, {{date_col, true}});
  const size_t dated = order.size() - df.column(date_col).missing_count();
  const bool unchanged = dated == df.row_count() && std::is_sorted(order.begin(), order.end());
  if (!unchanged) df.permute_rows(order, dated);
  if (df.row_count() == 0) throw AnalysisError("в колонке '" + date_col + "' нет ни одной даты");
  return df.column(date_col).datetime_at(df.row_count() - 1);
}

// The rows of every group, group after group: one counting pass over the group ids.
class RowsByGroup {
 public:
  explicit RowsByGroup(const Grouping& grouping) : offsets_(grouping.group_count() + 1, 0) {
    for (uint32_t g : grouping.group_of_row)
      if (g != kNoGroup) ++offsets_[g + 1];
    std::partial_sum(offsets_.begin(), offsets_.end(), offsets_.begin());
    rows_.resize(offsets_.back());
    std::vector<uint32_t> next(offsets_.begin(), offsets_.end() - 1);
    for (uint32_t r = 0; r < grouping.group_of_row.size(); ++r)
      if (const uint32_t g = grouping.group_of_row[r]; g != kNoGroup) rows_[next[g]++] = r;
  }
  std::span<const uint32_t> of(uint32_t group) const {
    return std::span<const uint32_t>(rows_).subspan(offsets_[group],
                                                    offsets_[group + 1] - offsets_[group]);
  }

 private:
  std::vector<uint32_t> offsets_;
  std::vector<uint32_t> rows_;
};

// Only the columns a group's forecast reads, so that taking a group's rows copies little.
Table forecast_columns(const Table& df, const std::string& group_column,
                       const std::string& date_col) {
  std::vector<std::string> names{group_column};
  for (const std::string& n : {date_col, std::string(column_name::kSales)})
    if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
  return df.select_columns(names);
}

struct GroupForecast {
  std::optional<std::vector<double>> values;
  std::exception_ptr failure;
};

// Runs `forecast(i)` for i = 0 .. count-1 on the shared pool; the groups share nothing but
// the read-only working table, and each model fit is the costly part of the step.
template <typename Forecast>
std::vector<GroupForecast> forecast_each(size_t count, const Forecast& forecast) {
  std::vector<GroupForecast> results(count);
  for_each_index(count, [&](size_t i) {
    try {
      results[i].values = forecast(i);
    } catch (...) {
      results[i].failure = std::current_exception();
    }
  });
  return results;
}

struct JoinedForecasts {
  Table table;
  size_t groups = 0;
};

// Forecasts the given groups in order and joins the results; absent groups get none.
JoinedForecasts forecast_groups(const Table& narrow, const std::string& group_column,
                                const Grouping& grouping,
                                const std::vector<std::optional<uint32_t>>& groups,
                                const ForecastSetup& setup) {
  const RowsByGroup rows(grouping);
  const Column& dates = narrow.column(setup.date_col);
  const Column& sales = narrow.column(column_name::kSales);
  const bool in_place = dates.type() == ColumnType::DateTime && sales.type() == ColumnType::Float64;
  const std::vector<GroupForecast> forecasts =
      forecast_each(groups.size(), [&](size_t i) -> std::optional<std::vector<double>> {
        if (!groups[i]) return std::nullopt;  // no row of the working table: no forecast
        // The usual columns are read in place; any others through the group's own table.
        if (in_place) return forecast_group_rows(dates, sales, rows.of(*groups[i]));
        const std::optional<Table> forecast =
            forecast_group(narrow.take_rows(rows.of(*groups[i])), group_column, setup);
        if (!forecast) return std::nullopt;
        return forecast->column(column_name::kForecastSales).float64_values();
      });
  std::vector<uint32_t> key_rows;
  std::vector<int64_t> dates_out;
  std::vector<double> values;
  JoinedForecasts joined;
  for (size_t i = 0; i < groups.size(); ++i) {
    // The first failure in group order ends the step, as if the groups ran one by one.
    if (forecasts[i].failure) std::rethrow_exception(forecasts[i].failure);
    const std::optional<std::vector<double>>& forecast = forecasts[i].values;
    if (!forecast) continue;
    const std::span<const uint32_t> group_rows = rows.of(*groups[i]);
    ++joined.groups;
    values.insert(values.end(), forecast->begin(), forecast->end());
    for (DateTime d : setup.horizon) dates_out.push_back(d.micros);
    key_rows.insert(key_rows.end(), kForecastDays, group_rows[0]);
  }
  if (joined.groups == 0) return joined;
  const size_t key = *narrow.index_of(group_column);
  joined.table.set_column(narrow.name(key), narrow.column(key).take(key_rows));
  joined.table.set_column(column_name::kForecastDate, Column::datetimes(std::move(dates_out)));
  joined.table.set_column(column_name::kForecastSales, Column::float64s(std::move(values)));
  return joined;
}

// The group holding a key value; none for a missing value or one no row has.
std::optional<uint32_t> group_of_value(const Grouping& grouping, const Cell& value) {
  if (is_missing_cell(value)) return std::nullopt;
  const Column& keys = grouping.keys.column(0);
  uint32_t lo = 0, hi = static_cast<uint32_t>(grouping.group_count());
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    if (compare_cells(keys.cell(mid), value) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < grouping.group_count() && compare_cells(keys.cell(lo), value) == 0) return lo;
  return std::nullopt;
}

void forecast_categories(RunContext& ctx, const ForecastSetup& setup) {
  const std::string& cat_col = ctx.roles().category;
  ctx.log("🔮 Прогнозируем продажи по категориям...");
  const Table narrow = forecast_columns(ctx.df, cat_col, setup.date_col);
  const Grouping grouping = group_rows(narrow, {cat_col});
  std::vector<std::optional<uint32_t>> groups(grouping.group_count());
  std::iota(groups.begin(), groups.end(), 0u);
  const JoinedForecasts f = forecast_groups(narrow, cat_col, grouping, groups, setup);
  if (f.groups == 0) return;
  ctx.storage.store(table_name::kCategoryForecast, f.table);
  ctx.log("   Готово: " + std::to_string(f.groups) + " категорий с прогнозом");
}

void forecast_top_products(RunContext& ctx, const ForecastSetup& setup) {
  const std::string& lbl_col = ctx.roles().product;
  ctx.log("🔮 Прогнозируем продажи по продуктам (топ-20)...");
  const Table top = n_largest(ctx.prod_stats, kTopProducts, column_name::kTotalSales);
  const Table narrow = forecast_columns(ctx.df, lbl_col, setup.date_col);
  const Grouping grouping = group_rows(narrow, {lbl_col});
  const Column& products = top.column(lbl_col);
  std::vector<std::optional<uint32_t>> groups;
  for (size_t r = 0; r < top.row_count(); ++r)
    groups.push_back(group_of_value(grouping, products.cell(r)));
  const JoinedForecasts f = forecast_groups(narrow, lbl_col, grouping, groups, setup);
  if (f.groups == 0) return;
  ctx.storage.store(table_name::kTopProductForecast, f.table);
  ctx.log("   Готово: " + std::to_string(f.groups) + " продуктов с прогнозом");
}

}  // namespace

void run_forecast(RunContext& ctx) {
  const ColumnRoles& roles = ctx.roles();
  if (!ctx.option(AnalysisOption::Forecast) || roles.date.empty()) return;
  const ForecastSetup setup{roles.date, forecast_horizon(trim_and_sort(ctx.df, roles.date))};
  if (!roles.category.empty()) forecast_categories(ctx, setup);
  if (!roles.product.empty() && ctx.prod_stats.row_count() > 0) forecast_top_products(ctx, setup);
}

}  // namespace trelmor::analysis
