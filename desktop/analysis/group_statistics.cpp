#include "desktop/analysis/group_statistics.h"

#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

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
  if (category.empty()) return;
  ctx.cat2_stats = category_statistics(ctx.df, category, columns_of(ctx, false));
  ctx.storage.store(table_name::kSecondCategoryMetrics, ctx.cat2_stats);
  ctx.log("📊 Рассчитана статистика по '" + category + "'");
}

}  // namespace trelmor::analysis
