#include "desktop/analysis/analysis_run.h"

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/parallel/worker_pool.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/measure_columns.h"

namespace trelmor::analysis {

namespace {

// A measure column from which the run would read nothing but zeros: every cell is missing
// once read as a number (a text column such as customer names, or an empty one).
std::optional<ValidationRefusal> refuse_numberless(const Table& df, const std::string& name,
                                                   const std::string& what) {
  if (!df.has_column(name) || holds_a_number(df.column(name))) return std::nullopt;
  return ValidationRefusal{"Ошибка", "В колонке " + what + "'" + name +
                                         "' нет ни одного числа: продажи по ней были бы "
                                         "нулевыми. Выберите колонку с числами."};
}

}  // namespace

std::optional<ValidationRefusal> validate_request(const Table* df, const AnalysisRequest& request) {
  if (df == nullptr) return ValidationRefusal{"Нет данных", "Загрузите файл."};
  const ColumnRoles& roles = request.roles;
  if (request.mode == CalcMode::Sum) {
    if (roles.sales_or_price.empty())
      return ValidationRefusal{"Ошибка", "Выберите колонку с суммой продаж"};
  } else if (roles.sales_or_price.empty() || roles.quantity.empty()) {
    return ValidationRefusal{"Ошибка", "Выберите колонки Цены и Количества"};
  }
  if (df->row_count() == 0)
    return ValidationRefusal{"Нет данных",
                             "В рабочей таблице нет ни одной строки: анализировать нечего. "
                             "Загрузите файл с данными."};
  if (request.mode == CalcMode::Sum) return refuse_numberless(*df, roles.sales_or_price, "");
  if (auto refusal = refuse_numberless(*df, roles.sales_or_price, "цены "); refusal) return refusal;
  return refuse_numberless(*df, roles.quantity, "количества ");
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

// Steps 1 to 10 of the run in their order, writing to the context as it is given.
void run_table_steps(RunContext& ctx) {
  run_group_statistics(ctx);
  store_overall_indicators(ctx);
  run_product_rankings(ctx);
  run_category_rankings(ctx);
  run_product_abc_xyz(ctx);
  run_category_abc_xyz(ctx);
  log_skipped_dates(ctx);
  guarded(ctx, run_time_trends, "Ошибка при расчёте динамики: ");
  guarded(ctx, run_seasonality, "Ошибка при анализе сезонности: ");
}

using Step = void (*)(RunContext&);

// A guarded step run aside, on its own view of the working table: its lines and tables wait
// until the steps before it have been handed on.
struct AsideStep {
  Step step;
  const char* failure_prefix;
  std::vector<std::string> lines;
  ResultsStorage storage;

  void run(Table view, const AnalysisRequest& request) {
    RunContext ctx{view, request, storage,
                   [this](const std::string& line) { lines.push_back(line); }};
    guarded(ctx, step, failure_prefix);
  }
  void hand_on(RunContext& ctx) const {
    for (const std::string& line : lines) ctx.log(line);
    for (const std::string& name : storage.names()) ctx.storage.store(name, storage.get(name));
  }
};

// The elasticity and correlation steps read the price, quantity, product and category
// columns and change nothing; the date steps before them write only the date column and the
// calendar columns. Unless these share a name, the two may run alongside the steps before
// them and see the same columns.
bool price_steps_independent(const RunContext& ctx) {
  const ColumnRoles& roles = ctx.roles();
  const std::string written[] = {roles.date, column_name::kYear, column_name::kMonth,
                                 column_name::kMonthName};
  for (const std::string& read :
       {std::string(column_name::kPrice), std::string(column_name::kQuantity), roles.product,
        roles.category})
    for (const std::string& w : written)
      if (!read.empty() && read == w) return false;
  return true;
}

// Steps 1 to 12 with the elasticity and correlation steps beside the others. Every line
// and table is handed on by this thread in run order, once the steps before it are done.
void run_overlapped(RunContext& ctx) {
  std::vector<std::string> lines;
  RunContext table_ctx{ctx.df, ctx.request, ctx.storage,
                       [&lines](const std::string& line) { lines.push_back(line); }};
  table_ctx.total_sales = ctx.total_sales;
  table_ctx.has_profit = ctx.has_profit;
  std::exception_ptr failure;
  std::array<AsideStep, 2> aside = {
      AsideStep{run_elasticity, "⚠ Ошибка при расчёте эластичности: ", {}, {}},
      AsideStep{run_correlation, "⚠ Ошибка при расчёте корреляции: ", {}, {}}};
  {
    // The aside steps' view shares the columns; the date steps replace df's own.
    const Table view = ctx.df;
    for_each_index(1 + aside.size(), [&](size_t i) {
      if (i > 0) return aside[i - 1].run(view, ctx.request);
      try {
        run_table_steps(table_ctx);
      } catch (...) {
        failure = std::current_exception();
      }
    });
  }
  for (const std::string& line : lines) ctx.log(line);
  ctx.prod_stats = std::move(table_ctx.prod_stats);
  ctx.cat_stats = std::move(table_ctx.cat_stats);
  ctx.cat2_stats = std::move(table_ctx.cat2_stats);
  if (failure) std::rethrow_exception(failure);
  for (const AsideStep& step : aside) step.hand_on(ctx);
}

void run_steps(RunContext& ctx) {
  derive_sales_measures(ctx);
  if (price_steps_independent(ctx) && ctx.calc_mode()) {
    run_overlapped(ctx);
  } else {
    run_table_steps(ctx);
    log_skipped_price_steps(ctx);
    guarded(ctx, run_elasticity, "⚠ Ошибка при расчёте эластичности: ");
    guarded(ctx, run_correlation, "⚠ Ошибка при расчёте корреляции: ");
  }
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
  outcome.statistics = StatisticsTables{ctx.prod_stats, ctx.cat_stats, ctx.cat2_stats,
                                        ctx.has_profit, ctx.total_sales};
  return outcome;
}

}  // namespace trelmor::analysis
