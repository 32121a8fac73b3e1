#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/parallel/worker_pool.h"
#include "common/table/coercion.h"
#include "common/table/compensated_sum.h"
#include "common/text/number_text.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/measure_columns.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

// The numbers of a column, missing cells as 0; none when the column already holds exactly
// that (fractional, no missing cell) and is shared rather than copied, which at millions of
// rows spares a column's worth of memory.
std::optional<std::vector<double>> numbers_unless_as_is(const Column& column) {
  if (column.type() == ColumnType::Float64 && column.missing_count() == 0) return std::nullopt;
  return numbers_or_zero(column);
}

// Sets `name` to the numbers worked out from the column `source`, or shares that column.
void put_numbers(Table& df, const std::string& name, const std::string& source,
                 std::optional<std::vector<double>> numbers) {
  if (numbers)
    df.set_column(name, Column::float64s(std::move(*numbers)));
  else
    df.share_column(name, source);
}

// Sets `name` to the numbers of `source`, missing cells as 0.
void set_numbers_or_zero(Table& df, const std::string& name, const std::string& source) {
  put_numbers(df, name, source, numbers_unless_as_is(df.column(source)));
}

// The price and quantity columns as numbers, missing cells as 0, the two worked out side by
// side. The quantity column is looked up before the price is written, which finds the same
// column unless it bears the price's own name.
void set_price_and_quantity(Table& df, const ColumnRoles& roles) {
  if (roles.quantity == column_name::kPrice) {
    set_numbers_or_zero(df, column_name::kPrice, roles.sales_or_price);
    set_numbers_or_zero(df, column_name::kQuantity, roles.quantity);
    return;
  }
  const std::array<const Column*, 2> sources = {&df.column(roles.sales_or_price),
                                                &df.column(roles.quantity)};
  std::array<std::optional<std::vector<double>>, 2> numbers;
  for_each_index(2, [&](size_t i) { numbers[i] = numbers_unless_as_is(*sources[i]); });
  put_numbers(df, column_name::kPrice, roles.sales_or_price, std::move(numbers[0]));
  put_numbers(df, column_name::kQuantity, roles.quantity, std::move(numbers[1]));
}

}  // namespace

void derive_sales_measures(RunContext& ctx) {
  Table& df = ctx.df;
  const ColumnRoles& roles = ctx.roles();
  if (!ctx.calc_mode()) {
    set_numbers_or_zero(df, column_name::kSales, roles.sales_or_price);
    ctx.log("📊 Использована колонка суммы: " + roles.sales_or_price);
  } else {
    set_price_and_quantity(df, roles);
    const std::vector<double>& price = df.column(column_name::kPrice).float64_values();
    const std::vector<double>& qty = df.column(column_name::kQuantity).float64_values();
    std::vector<double> sales(price.size());
    for (size_t i = 0; i < sales.size(); ++i) sales[i] = price[i] * qty[i];
    df.set_column(column_name::kSales, Column::float64s(std::move(sales)));
    ctx.log("📊 Продажи рассчитаны: " + roles.sales_or_price + " × " + roles.quantity);
  }
  // The column keeps every value as computed (a NaN only gets marked missing).
  const std::vector<double>& sales = df.column(column_name::kSales).float64_values();

  CompensatedSum total;
  for (double v : sales) total.add(v);
  ctx.total_sales = total.value();
  ctx.log("💰 Общий объём продаж: " + format_thousands_commas(ctx.total_sales, 2));

  if (roles.cost.empty() || !ctx.option(AnalysisOption::Finance)) {
    log_skipped_profit(ctx);
    return;
  }
  std::vector<double> cost = numbers_or_zero(df.column(roles.cost));
  if (ctx.calc_mode()) {
    const std::vector<double>& qty = df.column(column_name::kQuantity).float64_values();
    for (size_t i = 0; i < cost.size(); ++i) cost[i] *= qty[i];
  }
  // Profit and margin side by side; the margin works the profit out again, the same way.
  std::vector<double> profit, margin;
  for_each_index(2, [&](size_t i) {
    if (i == 0) {
      profit.resize(sales.size());
      for (size_t r = 0; r < sales.size(); ++r) profit[r] = sales[r] - cost[r];
    } else {
      margin.resize(sales.size());
      for (size_t r = 0; r < sales.size(); ++r)
        margin[r] = sales[r] == 0 ? 0.0 : (sales[r] - cost[r]) / sales[r] * 100;
    }
  });
  df.set_column(column_name::kTotalCost, Column::float64s(std::move(cost)));
  df.set_column(column_name::kProfit, Column::float64s(std::move(profit)));
  df.set_column(column_name::kMarginPercent, Column::float64s(std::move(margin)));
  ctx.has_profit = true;
  ctx.log("💵 Рассчитана прибыль и маржа");
}

void store_overall_indicators(RunContext& ctx) {
  const Table& df = ctx.df;
  const size_t rows = df.row_count();
  const std::vector<double>& sales = df.column(column_name::kSales).float64_values();
  const double mean_sales = rows == 0 ? 0.0 : ctx.total_sales / static_cast<double>(rows);

  std::vector<std::optional<std::string>> names;
  std::vector<double> values;
  auto add = [&](const char* name, double value) {
    names.emplace_back(name);
    values.push_back(value);
  };
  add("Общая выручка", ctx.total_sales);
  add("Количество транзакций", static_cast<double>(rows));
  add("Средняя продажа", mean_sales);
  if (ctx.has_profit) {
    add("Общая прибыль", column_sum(df.column(column_name::kProfit)));
    add("Средняя маржа %", column_mean(df.column(column_name::kMarginPercent)));
  }
  if (ctx.option(AnalysisOption::VariationCoefficient)) {
    double cv = 0;
    if (mean_sales > 0) cv = sample_std(sales) / mean_sales * 100;
    add("Коэффициент вариации (общий)", cv);
  }
  Table overall;
  overall.set_column(column_name::kIndicator, Column::texts(names));
  overall.set_column(column_name::kValue, Column::float64s(std::move(values)));
  ctx.storage.store(table_name::kOverall, std::move(overall));
}

}  // namespace trelmor::analysis
