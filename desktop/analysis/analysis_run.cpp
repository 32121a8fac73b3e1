#include "desktop/analysis/analysis_run.h"

#include <exception>
#include <optional>

#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

std::optional<ValidationRefusal> validate_request(const Table* df, const AnalysisRequest& request) {
  if (df == nullptr) return ValidationRefusal{"Нет данных", "Загрузите файл."};
  const ColumnRoles& roles = request.roles;
  if (request.mode == CalcMode::Sum) {
    if (roles.sales_or_price.empty())
      return ValidationRefusal{"Ошибка", "Выберите колонку с суммой продаж"};
  } else if (roles.sales_or_price.empty() || roles.quantity.empty()) {
    return ValidationRefusal{"Ошибка", "Выберите колонки Цены и Количества"};
  }
  return std::nullopt;
}

namespace {

// A step with its own failure guard: a failure is logged as one line and the run goes on.
template <typename Step>
void guarded(RunContext& ctx, Step step, const char* failure_prefix) {
  try {
    step(ctx);
  } catch (const std::exception& e) {
    ctx.log(std::string(failure_prefix) + e.what());
  }
}

void run_steps(RunContext& ctx) {
  derive_sales_measures(ctx);
  run_product_statistics(ctx);
  run_category_statistics(ctx);
  run_second_category_statistics(ctx);
  store_overall_indicators(ctx);
  run_product_rankings(ctx);
  run_category_rankings(ctx);
  run_product_abc_xyz(ctx);
  run_category_abc_xyz(ctx);
  guarded(ctx, run_time_trends, "Ошибка при расчёте динамики: ");
  guarded(ctx, run_seasonality, "Ошибка при анализе сезонности: ");
  guarded(ctx, run_elasticity, "⚠ Ошибка при расчёте эластичности: ");
  guarded(ctx, run_correlation, "⚠ Ошибка при расчёте корреляции: ");
  guarded(ctx, run_forecast, "⚠ Ошибка при прогнозировании: ");
  ctx.log("✅ Анализ завершён! Все данные готовы для экспорта.");
}

}  // namespace

RunResult run_analysis(Table* df, const AnalysisRequest& request, const LogSink& log) {
  if (auto refusal = validate_request(df, request)) return *refusal;

  AnalysisOutcome outcome;
  outcome.roles = request.roles;
  log("🚀 Запуск расширенного анализа...");
  RunContext ctx{*df, request, outcome.storage, log};
  try {
    run_steps(ctx);
    outcome.completed = true;
  } catch (const std::exception& e) {
    outcome.failure = e.what();
  }
  outcome.prod_stats = ctx.prod_stats;
  outcome.cat_stats = ctx.cat_stats;
  outcome.cat2_stats = ctx.cat2_stats;
  outcome.has_profit = ctx.has_profit;
  outcome.total_sales = ctx.total_sales;
  return outcome;
}

}  // namespace trelmor::analysis
