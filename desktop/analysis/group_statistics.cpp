/*
 * Run steps that compute the product, category and second-category statistics, keep them in the
 * run context and store each under its table name. Three functions handle one table each;
 * run_group_statistics covers all three, computing them through for_each_index and then publishing
 * them in a fixed order with the same messages. An unselected grouping column skips its table.
 */
#include "desktop/analysis/group_statistics.h"

#include <array>
#include <exception>
#include <optional>

#include "common/parallel/worker_pool.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

// Variation is a parameter rather than read from the options because the second category goes
// without it whatever the option says.
StatisticsColumns columns_of(const RunContext& ctx, bool variation) {
  return StatisticsColumns{ctx.has_profit, ctx.option(AnalysisOption::Share), variation,
                           ctx.total_sales};
}

}  // namespace

void run_product_statistics(RunContext& ctx) {
  const std::string& product = ctx.roles().product;
  if (product.empty()) {
    ctx.log("ℹ Колонка 'Продукт' не выбрана — анализ по продуктам пропущен");
    return;
  }
  const bool variation = ctx.option(AnalysisOption::VariationCoefficient);
  // The result is assigned before anything is logged or stored, so a throw here leaves neither a
  // message nor a stored table.
  ctx.prod_stats = product_statistics(ctx.df, product, columns_of(ctx, variation));
  if (variation) ctx.log("📈 Рассчитан коэффициент вариации по продуктам");
  ctx.storage.store(table_name::kProductMetrics, ctx.prod_stats);
}

void run_category_statistics(RunContext& ctx) {
  const std::string& category = ctx.roles().category;
  if (category.empty()) {
    ctx.log("ℹ Колонка 'Категория' не выбрана — анализ по категориям пропущен");
    return;
  }
  ctx.cat_stats = category_statistics(
      ctx.df, category, columns_of(ctx, ctx.option(AnalysisOption::VariationCoefficient)));
  ctx.storage.store(table_name::kCategoryMetrics, ctx.cat_stats);
}

void run_second_category_statistics(RunContext& ctx) {
  const std::string& category = ctx.roles().second_category;
  // Unlike the other two steps, a missing selection is passed over without a log line.
  if (category.empty()) return;
  ctx.cat2_stats = category_statistics(ctx.df, category, columns_of(ctx, false));
  ctx.storage.store(table_name::kSecondCategoryMetrics, ctx.cat2_stats);
  ctx.log("📊 Рассчитана статистика по '" + category + "'");
}

void run_group_statistics(RunContext& ctx) {
  // The three tables are computed side by side, then taken in run order: a failure ends the
  // run where the one-by-one steps would have ended it, after the tables before it.
  const ColumnRoles& roles = ctx.roles();
  const bool variation = ctx.option(AnalysisOption::VariationCoefficient);
  // Positions carry meaning below: 0 selects the product summary, 1 and 2 the category one, and
  // only 0 and 1 may have variation columns.
  const std::array<const std::string*, 3> keys = {&roles.product, &roles.category,
                                                  &roles.second_category};
  std::array<std::optional<Table>, 3> tables;
  std::array<std::exception_ptr, 3> failures;
  for_each_index(keys.size(), [&](size_t i) {
    // An unselected key leaves both its table and its failure empty, so the code below must test
    // the key before dereferencing the table.
    if (keys[i]->empty()) return;
    // Each index writes only its own slot of tables and failures, so the tasks need no lock
    // between them. Logging, storing and changes to ctx wait until the loop is over.
    try {
      if (i == 0)
        tables[i] = product_statistics(ctx.df, *keys[i], columns_of(ctx, variation));
      else
        tables[i] = category_statistics(ctx.df, *keys[i], columns_of(ctx, i == 1 && variation));
    } catch (...) {
      failures[i] = std::current_exception();
    }
  });

  if (roles.product.empty()) {
    ctx.log("ℹ Колонка 'Продукт' не выбрана — анализ по продуктам пропущен");
  } else {
    // The rethrow must come before the dereference, since a failed task leaves its table empty.
    if (failures[0]) std::rethrow_exception(failures[0]);
    ctx.prod_stats = std::move(*tables[0]);
    if (variation) ctx.log("📈 Рассчитан коэффициент вариации по продуктам");
    ctx.storage.store(table_name::kProductMetrics, ctx.prod_stats);
  }
  if (roles.category.empty()) {
    ctx.log("ℹ Колонка 'Категория' не выбрана — анализ по категориям пропущен");
  } else {
    // If the category fails, the product table is already stored and the second category's
    // finished table is dropped.
    if (failures[1]) std::rethrow_exception(failures[1]);
    ctx.cat_stats = std::move(*tables[1]);
    ctx.storage.store(table_name::kCategoryMetrics, ctx.cat_stats);
  }
  if (!roles.second_category.empty()) {
    if (failures[2]) std::rethrow_exception(failures[2]);
    ctx.cat2_stats = std::move(*tables[2]);
    ctx.storage.store(table_name::kSecondCategoryMetrics, ctx.cat2_stats);
    ctx.log("📊 Рассчитана статистика по '" + roles.second_category + "'");
  }
}

}  // namespace trelmor::analysis
