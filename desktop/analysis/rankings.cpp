/*
 * Cuts short best and worst lists out of the product and category statistics and stores them as
 * result tables. The statistics must be filled beforehand, with the key in their first column.
 * Sales lists depend on their option alone, while profit lists also need profit to have been
 * computed.
 */
#include <string>
#include <vector>

#include "common/table/ranking.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

// The catalogue descriptions in results_storage.cpp spell out 5, so a change here has to be made
// there too.
constexpr size_t kRankingSize = 5;

// The key, the sales total, then the share and the variation when the statistics have them.
std::vector<std::string> sales_ranking_columns(const Table& stats) {
  // The key's name is read from column 0, so the statistics must keep the key first.
  std::vector<std::string> columns = {stats.name(0).text, column_name::kTotalSales};
  for (const char* optional : {column_name::kSharePercent, column_name::kVariationPercent})
    if (stats.has_column(optional)) columns.emplace_back(optional);
  return columns;
}

// derive_sales_measures sets has_profit once cost data has produced the profit columns; a ticked
// option alone is not enough.
bool profit_rankings(const RunContext& ctx) {
  return ctx.option(AnalysisOption::TopBottomProfit) && ctx.has_profit;
}

}  // namespace

void run_product_rankings(RunContext& ctx) {
  const Table& stats = ctx.prod_stats;
  // An absent product role leaves the table empty; returning here keeps the column lookups below
  // from running on it.
  if (stats.row_count() == 0) return;
  if (ctx.option(AnalysisOption::TopBottomSales)) {
    const std::vector<std::string> columns = sales_ranking_columns(stats);
    ctx.storage.store(
        table_name::kTopProductsBySales,
        n_largest(stats, kRankingSize, column_name::kTotalSales).select_columns(columns));
    ctx.storage.store(
        table_name::kBottomProductsBySales,
        n_smallest(stats, kRankingSize, column_name::kTotalSales).select_columns(columns));
  }
  if (profit_rankings(ctx))
    ctx.storage.store(table_name::kTopProductsByProfit,
                      n_largest(stats, kRankingSize, column_name::kTotalProfit)
                          .select_columns({stats.name(0).text, column_name::kTotalProfit,
                                           column_name::kMeanMargin}));
}

void run_category_rankings(RunContext& ctx) {
  const Table& stats = ctx.cat_stats;
  if (stats.row_count() == 0) return;
  if (ctx.option(AnalysisOption::TopBottomSales))
    ctx.storage.store(table_name::kTopCategoriesBySales,
                      n_largest(stats, kRankingSize, column_name::kTotalSales)
                          .select_columns(sales_ranking_columns(stats)));
  if (profit_rankings(ctx))
    ctx.storage.store(table_name::kTopCategoriesByProfit,
                      n_largest(stats, kRankingSize, column_name::kTotalProfit)
                          .select_columns({stats.name(0).text, column_name::kTotalProfit}));
}

}  // namespace trelmor::analysis
