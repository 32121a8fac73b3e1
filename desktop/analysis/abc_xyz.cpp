#include "desktop/analysis/abc_xyz.h"

#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

void run_product_abc_xyz(RunContext& ctx) {
  if (!ctx.option("abc_xyz") || ctx.prod_stats.row_count() == 0) return;
  if (!(ctx.total_sales > 0)) {
    ctx.log("⚠ Не удалось выполнить ABC-XYZ анализ: общие продажи равны 0");
    return;
  }
  Table classified = classify_abc_xyz(ctx.prod_stats, ctx.total_sales, true);
  Table summary = abc_xyz_summary(classified, ctx.total_sales);
  ctx.storage.store("ABC_XYZ_Продукты_Детально", std::move(classified));
  ctx.storage.store("ABC_XYZ_Продукты_Статистика", std::move(summary));
  ctx.log("✅ ABC-XYZ анализ по товарам выполнен");
}

void run_category_abc_xyz(RunContext& ctx) {
  if (!ctx.option("abc_xyz_cat") || ctx.cat_stats.row_count() == 0) return;
  if (!(ctx.total_sales > 0)) {
    ctx.log("⚠ Не удалось выполнить ABC-XYZ анализ по категориям: общие продажи равны 0");
    return;
  }
  ctx.storage.store("ABC_XYZ_Категории", classify_abc_xyz(ctx.cat_stats, ctx.total_sales, false));
  ctx.log("✅ ABC-XYZ анализ по категориям выполнен");
}

}  // namespace trelmor::analysis
