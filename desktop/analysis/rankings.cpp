#include <string>
#include <vector>

#include "common/table/ranking.h"
#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

namespace {

constexpr size_t kRankingSize = 5;

// The key, the sales total, then the share and the variation when the statistics have them.
std::vector<std::string> sales_ranking_columns(const Table& stats) {
  std::vector<std::string> columns = {stats.name(0).text, "Суммарные_Продажи"};
  for (const char* optional : {"Доля_%", "Коэф_вариации_%"})
    if (stats.has_column(optional)) columns.emplace_back(optional);
  return columns;
}

bool profit_rankings(const RunContext& ctx) {
  return ctx.option("top_bot_profit") && ctx.has_profit;
}

}  // namespace

void run_product_rankings(RunContext& ctx) {
  const Table& stats = ctx.prod_stats;
  if (stats.row_count() == 0) return;
  if (ctx.option("top_bot_sales")) {
    const std::vector<std::string> columns = sales_ranking_columns(stats);
    ctx.storage.store("TOP_5_Продукты_Продажи",
                      n_largest(stats, kRankingSize, "Суммарные_Продажи").select_columns(columns));
    ctx.storage.store("BOTTOM_5_Продукты_Продажи",
                      n_smallest(stats, kRankingSize, "Суммарные_Продажи").select_columns(columns));
  }
  if (profit_rankings(ctx))
    ctx.storage.store(
        "TOP_5_Продукты_Прибыль",
        n_largest(stats, kRankingSize, "Суммарная_Прибыль")
            .select_columns({stats.name(0).text, "Суммарная_Прибыль", "Средняя_Маржа"}));
}

void run_category_rankings(RunContext& ctx) {
  const Table& stats = ctx.cat_stats;
  if (stats.row_count() == 0) return;
  if (ctx.option("top_bot_sales"))
    ctx.storage.store("TOP_5_Категории_Продажи", n_largest(stats, kRankingSize, "Суммарные_Продажи")
                                                     .select_columns(sales_ranking_columns(stats)));
  if (profit_rankings(ctx))
    ctx.storage.store("TOP_5_Категории_Прибыль",
                      n_largest(stats, kRankingSize, "Суммарная_Прибыль")
                          .select_columns({stats.name(0).text, "Суммарная_Прибыль"}));
}

}  // namespace trelmor::analysis
