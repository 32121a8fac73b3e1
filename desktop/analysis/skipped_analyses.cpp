#include <initializer_list>
#include <string>
#include <string_view>

#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

namespace {

// "ℹ {reason} — пропущено: «A», «B»" for the ticked ones among `options`; nothing when none
// of them is ticked. The options are named by their check-button captions, as the user
// ticked them.
void log_skipped(RunContext& ctx, std::string_view reason,
                 std::initializer_list<AnalysisOption> options) {
  std::string ticked;
  for (AnalysisOption option : options) {
    if (!ctx.option(option)) continue;
    if (!ticked.empty()) ticked += ", ";
    ticked += "«" + std::string(option_info(option).caption) + "»";
  }
  if (!ticked.empty()) ctx.log("ℹ " + std::string(reason) + " — пропущено: " + ticked);
}

}  // namespace

void log_skipped_profit(RunContext& ctx) {
  using enum AnalysisOption;
  if (ctx.roles().cost.empty())
    log_skipped(ctx, "Колонка 'Себестоимость' не выбрана",
                {Finance, TopBottomProfit, TopBottomMargin});
  else if (!ctx.option(Finance))
    log_skipped(ctx, "Расчёт прибыли и маржи выключен", {TopBottomProfit, TopBottomMargin});
}

void log_skipped_dates(RunContext& ctx) {
  using enum AnalysisOption;
  if (ctx.roles().date.empty())
    log_skipped(ctx, "Колонка 'Дата' не выбрана", {TimeTrends, Seasonality, Forecast});
}

void log_skipped_price_steps(RunContext& ctx) {
  using enum AnalysisOption;
  if (!ctx.calc_mode())
    log_skipped(ctx, "Колонки цены и количества не выбраны (режим «Есть колонка Сумма»)",
                {Elasticity, Correlation});
}

}  // namespace trelmor::analysis
