// The time-trend, seasonality, elasticity and correlation steps on a 1,000,000-row sales
// table: three years of dates as texts (each step converts them again), 8 categories and
// 300 or 100,000 products, in price-times-quantity mode.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "bench/synthetic_keys.h"
#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {
namespace {

constexpr size_t kRows = 1'000'000;

// The roles refer to columns by name, so these names must match the ones make_sales() sets.
AnalysisRequest calc_request() {
  AnalysisRequest r;
  r.mode = CalcMode::Calc;
  r.roles.sales_or_price = "Цена";
  r.roles.quantity = "Кол";
  r.roles.product = "Товар";
  r.roles.category = "Категория";
  r.roles.date = "Дата";
  return r;
}

// The source table with the derived sales columns already written, as the steps find it.
Table make_sales(size_t products) {
  // Seeding with the product count makes each table repeatable and gives the two sizes different
  // data.
  std::mt19937_64 rng(products);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> base_price(products);
  for (auto& p : base_price) p = 1.0 + 99.0 * unit(rng);

  std::vector<uint32_t> product(kRows), category(kRows), date_code(kRows);
  std::vector<double> price(kRows);
  std::vector<int64_t> qty(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    product[i] = static_cast<uint32_t>(rng() % products);
    // The category follows from the product, so a product never appears in two categories: product
    // 13 is always in category 5.
    category[i] = product[i] % 8;
    date_code[i] = static_cast<uint32_t>(rng() % 1096);
    // The price moves between 0.7 and 1.3 times the product's base price, which gives the
    // elasticity step price changes to work with.
    const double factor = 0.7 + 0.6 * unit(rng);
    price[i] = std::round(base_price[product[i]] * factor * 100) / 100;
    // Demand follows the price factor to the power -1.5, with noise of up to 20% either way. A
    // factor of 0.7 gives about 17.1 before noise and 14 to 20 after it; 1.3 gives about 6.7, then
    // 5 to 8. No quantity is therefore zero.
    qty[i] =
        static_cast<int64_t>(std::lround(10.0 * std::pow(factor, -1.5) * (0.8 + 0.4 * unit(rng))));
  }
  auto dates = std::make_shared<TextDictionary>();
  // The date codes drawn above run from 0 to 1095, so the dictionary must hold 1,096 entries,
  // added in day order. They cover 2022-01-01 to 2024-12-31, with the leap day of 2024.
  for (int64_t d = 0; d < 1096; ++d)
    dates->intern(format_iso_date(DateTime{make_date(2022, 1, 1).micros + d * kMicrosPerDay}));

  Table t;
  t.set_column("Дата", Column::texts(std::move(date_code), std::move(dates)));
  t.set_column("Категория", synthetic_text_key(category, 8, "Категория"));
  t.set_column("Товар", synthetic_text_key(product, products, "Товар"));
  t.set_column("Цена", Column::float64s(std::move(price)));
  t.set_column("Кол", Column::int64s(std::move(qty)));

  const AnalysisRequest request = calc_request();
  ResultsStorage storage;
  RunContext ctx{t, request, storage, [](const std::string&) {}};
  // Done here, before any timing, so the steps are measured without it. The storage is only needed
  // to form the context and is dropped.
  derive_sales_measures(ctx);
  return t;
}

// Keeps one table per product count, so the steps run with the same argument share it. Adding to a
// std::map leaves references to its other elements valid, so a table returned earlier stays usable
// when the second size is built.
const Table& sales(size_t products) {
  static std::map<size_t, Table> tables;
  auto it = tables.find(products);
  if (it == tables.end()) it = tables.emplace(products, make_sales(products)).first;
  return it->second;
}

// The step is a template argument, so one body times each of them. Every iteration gets its own
// table copy and an empty storage, so no run finds the results of the one before.
template <void (*Step)(RunContext&)>
void BM_Step(benchmark::State& state) {
  const Table& source = sales(static_cast<size_t>(state.range(0)));
  const AnalysisRequest request = calc_request();
  size_t lines = 0;
  for (auto _ : state) {
    Table df = source;  // shares the columns until a step writes one
    ResultsStorage storage;
    // Log lines are counted instead of printed, which keeps terminal output out of the time.
    RunContext ctx{df, request, storage, [&](const std::string&) { ++lines; }};
    Step(ctx);
    benchmark::DoNotOptimize(storage);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}

// The steps share one context, so whatever one writes to the table or storage is there for the
// next.
void all_four(RunContext& ctx) {
  run_time_trends(ctx);
  run_seasonality(ctx);
  run_elasticity(ctx);
  run_correlation(ctx);
}

// With the row count fixed, the arguments change the rows per product: about 3,333 on average for
// 300 products and 10 for 100,000.
BENCHMARK(BM_Step<run_time_trends>)
    ->Name("BM_TimeTrends")
    ->Arg(300)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<run_seasonality>)
    ->Name("BM_Seasonality")
    ->Arg(300)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<run_elasticity>)
    ->Name("BM_Elasticity")
    ->Arg(300)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<run_correlation>)
    ->Name("BM_Correlation")
    ->Arg(300)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Step<all_four>)
    ->Name("BM_AllFourSteps")
    ->Arg(300)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelmor::analysis

BENCHMARK_MAIN();
