/*
 * Grades the product and category statistics held in the run context and puts the resulting tables
 * into its storage. Each step needs the statistics and total_sales to be filled beforehand, and
 * returns without a log line when its option is off or its statistics have no rows.
 */
#include "desktop/analysis/abc_xyz.h"

#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

void run_product_abc_xyz(RunContext& ctx) {
  if (!ctx.option(AnalysisOption::AbcXyzProducts) || ctx.prod_stats.row_count() == 0) return;
  // The negated test also refuses a NaN total, which total_sales <= 0 would let through.
  if (!(ctx.total_sales > 0)) {
    ctx.log("⚠ Не удалось выполнить ABC-XYZ анализ: общие продажи равны 0");
    return;
  }
  Table classified = classify_abc_xyz(ctx.prod_stats, ctx.total_sales, true);
  // Reads classified, so it must come before the move into storage.
  Table summary = abc_xyz_summary(classified, ctx.total_sales);
  ctx.storage.store(table_name::kAbcXyzProductsDetail, std::move(classified));
  ctx.storage.store(table_name::kAbcXyzProductsSummary, std::move(summary));
  ctx.log("✅ ABC-XYZ анализ по товарам выполнен");
}

void run_category_abc_xyz(RunContext& ctx) {
  if (!ctx.option(AnalysisOption::AbcXyzCategories) || ctx.cat_stats.row_count() == 0) return;
  if (!(ctx.total_sales > 0)) {
    ctx.log("⚠ Не удалось выполнить ABC-XYZ анализ по категориям: общие продажи равны 0");
    return;
  }
  ctx.storage.store(table_name::kAbcXyzCategories,
                    classify_abc_xyz(ctx.cat_stats, ctx.total_sales, false));
  ctx.log("✅ ABC-XYZ анализ по категориям выполнен");
}

}  // namespace trelmor::analysis
