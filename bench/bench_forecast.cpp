// The sales forecast: one Holt-Winters fit per series length, and the whole step on a
// 1,000,000-row table of two years of daily sales with 8 categories and 20 products
// (date texts to convert, rows in random order).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

#include "common/table/aggregation.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/forecast_group.h"
#include "desktop/analysis/statistics/holt_winters.h"

namespace trelmor::analysis {
namespace {

// Measures forecasting at three scales on data generated from fixed seeds, so runs with the same
// standard library see the same input. daily_series feeds single fits directly. sales() builds one
// large table and its per-product totals on first use, and the step benchmark then copies both
// into a new context for every iteration. The last benchmark passes a three-row group straight to
// forecast_group, where the span of dates matters rather than the number of rows.
constexpr size_t kRows = 1'000'000;
// 365 days of 2023 plus 366 of the leap year 2024.
constexpr int kDays = 731;  // 2023-01-01 to 2024-12-31
// The weights sum to 7, so their mean is 1 and the weekly pattern does not shift the average
// level.
constexpr double kWeek[7] = {1.1, 0.9, 0.95, 1.0, 1.05, 1.3, 0.7};

// A daily series like a category's takings: growth, a weekly pattern and noise.
std::vector<double> daily_series(size_t n) {
  std::mt19937_64 rng(7);
  std::normal_distribution<double> noise(0, 40);
  std::vector<double> y(n);
  // Before noise, day 0 gives 1000 + 0 + 150 * 1.1 = 1165.
  for (size_t t = 0; t < n; ++t)
    y[t] = 1000 + 0.8 * static_cast<double>(t) + 150 * kWeek[t % 7] + noise(rng);
  return y;
}

void BM_HoltWintersFit(benchmark::State& state) {
  const std::vector<double> y = daily_series(static_cast<size_t>(state.range(0)));
  // The second argument picks the model: 1 fits an additive season of 7 days, 0 fits none.
  const Seasonality s = state.range(1) ? Seasonality::Additive : Seasonality::None;
  for (auto _ : state) benchmark::DoNotOptimize(fit_holt_winters(y, s, 7).forecast(30));
}
BENCHMARK(BM_HoltWintersFit)
    ->ArgsProduct({{30, 90, 365, 731}, {1, 0}})
    ->ArgNames({"days", "seasonal"})
    ->Unit(benchmark::kMillisecond);

// Codes index the dictionary directly, so texts are interned in the order of k and every code must
// be below distinct: code 7 stands for the stem followed by 07.
Column text_key(size_t distinct, const std::vector<uint32_t>& codes, const char* stem) {
  auto dict = std::make_shared<TextDictionary>();
  char buf[64];
  for (size_t k = 0; k < distinct; ++k) {
    std::snprintf(buf, sizeof buf, "%s %02zu", stem, k);
    dict->intern(buf);
  }
  return Column::texts(codes, std::move(dict));
}

struct SalesData {
  Table df;
  Table prod_stats;
};

const SalesData& sales() {
  static const SalesData data = [] {
    std::mt19937_64 rng(42);
    std::vector<uint32_t> categories(kRows), products(kRows), days(kRows);
    std::vector<double> amounts(kRows);
    std::lognormal_distribution<double> size(3.5, 0.8);
    for (size_t r = 0; r < kRows; ++r) {
      products[r] = static_cast<uint32_t>(rng() % 20);
      // The category follows from the product, so a product never spans two categories: products 5
      // and 13 both fall in category 5. Categories 0 to 3 get three products each, 4 to 7 get two.
      categories[r] = products[r] % 8;
      days[r] = static_cast<uint32_t>(rng() % kDays);
      // Growth runs from a factor of 1 on day 0 to 1.73 on day 730; the outer * 100 and / 100
      // round to cents.
      amounts[r] = std::round(size(rng) * kWeek[days[r] % 7] * (1 + days[r] / 1000.0) * 100) / 100;
    }
    auto date_texts = std::make_shared<TextDictionary>();
    // Interned in day order, so that the day number in days serves as the code of its date.
    for (int d = 0; d < kDays; ++d)
      date_texts->intern(
          format_iso_date(DateTime{make_date(2023, 1, 1).micros + d * kMicrosPerDay}));
    SalesData out;
    out.df.set_column("Категория", text_key(8, categories, "Категория"));
    out.df.set_column("Товар", text_key(20, products, "Товар"));
    out.df.set_column("Дата", Column::texts(days, std::move(date_texts)));
    // Copies amounts; the next line moves the vector away, so swapping the two would leave this
    // column empty.
    out.df.set_column("Сумма", Column::float64s(amounts));
    out.df.set_column("Продажи", Column::float64s(std::move(amounts)));
    out.prod_stats =
        group_by(out.df, {"Товар"}, {{"Продажи", Aggregate::Sum, "Суммарные_Продажи"}});
    return out;
  }();
  return data;
}

void BM_ForecastStep(benchmark::State& state) {
  AnalysisRequest request;
  request.roles.sales_or_price = "Сумма";
  request.roles.date = "Дата";
  request.roles.category = "Категория";
  request.roles.product = "Товар";
  size_t stored_rows = 0;
  for (auto _ : state) {
    // The table copy, the empty storage and the first call's data generation stay outside the
    // timing. A new copy each time keeps one iteration's changes from reaching the next.
    state.PauseTiming();
    Table df = sales().df;
    ResultsStorage storage;
    RunContext ctx{df, request, storage, [](const std::string&) {}};
    ctx.prod_stats = sales().prod_stats;
    state.ResumeTiming();
    run_forecast(ctx);
    stored_rows = storage.get("Прогноз_по_категориям_30дней").row_count() +
                  storage.get("Прогноз_по_продуктам_Топ20_30дней").row_count();
  }
  state.counters["forecast_rows"] = static_cast<double>(stored_rows);
}
BENCHMARK(BM_ForecastStep)->Unit(benchmark::kMillisecond)->Iterations(3);

// One group whose dates run from 1900 to 9999 (a mistyped year): about 3 million days
// between its first and last row. Meant to stay far below a second.
void BM_ForecastGroupWideDateSpan(benchmark::State& state) {
  Table group;
  group.set_column("Регион", Column::texts({{"N"}, {"N"}, {"N"}}));
  group.set_column("Дата",
                   Column::datetimes({make_date(1900, 1, 1).micros, make_date(2000, 1, 1).micros,
                                      make_date(9999, 12, 31).micros}));
  group.set_column("Продажи", Column::float64s({1, 2, 3}));
  // The horizon starts from the group's own last date.
  const ForecastSetup setup{"Дата", forecast_horizon(make_date(9999, 12, 31))};
  for (auto _ : state) benchmark::DoNotOptimize(forecast_group(group, "Регион", setup));
}
BENCHMARK(BM_ForecastGroupWideDateSpan)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trelmor::analysis

BENCHMARK_MAIN();
