// The group statistics, ranking and ABC-XYZ steps of an analysis run on a 1,000,000-row
// synthetic working table with 300 or 100,000 products, profit derived and every option on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <random>

#include "bench/synthetic_keys.h"
#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {
namespace {

// Times the group steps through a Run, which joins a table copy, a request and a results storage
// in one context that the steps share. The generated table is cached per product count, so
// benchmarks with the same count reuse it. Steps that follow the statistics get them from untimed
// calls before the loop, on the same context. The full sequence instead starts from a new Run in
// each iteration.
constexpr size_t kRows = 1'000'000;

// The working table as the run leaves it after deriving sales, profit and margin.
const Table& working_table(size_t products) {
  // References into a std::map stay valid when other sizes are added, so callers may keep the
  // returned table.
  static std::map<size_t, Table> tables;
  // try_emplace inserts an empty table for a new count, and only then is it filled below.
  auto [it, added] = tables.try_emplace(products);
  if (!added) return it->second;
  std::mt19937_64 rng(42);
  Table& t = it->second;
  t.set_column("Товар", random_text_key(kRows, products, rng, "Товар"));
  t.set_column("Категория", random_text_key(kRows, 30, rng, "Категория"));
  t.set_column("Регион", random_text_key(kRows, 5, rng, "Регион"));
  std::vector<double> sales(kRows), profit(kRows), margin(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    sales[i] = static_cast<double>(rng() % 1'000'000) / 100.0;  // money, in cents
    // Profit is 30% of sales less 0.00 to 9.99, so small sales can lose money: 10.00 with the
    // largest deduction gives 3.00 - 9.99 = -6.99.
    profit[i] = sales[i] * 0.3 - static_cast<double>(rng() % 1000) / 100.0;
    // A zero sale gets margin 0 instead of a division by zero. Sales of 200 with profit 55 give
    // 27.5.
    margin[i] = sales[i] == 0 ? 0.0 : profit[i] / sales[i] * 100;
  }
  t.set_column("Продажи", Column::float64s(std::move(sales)));
  t.set_column("Прибыль", Column::float64s(std::move(profit)));
  t.set_column("Маржа_%", Column::float64s(std::move(margin)));
  return t;
}

AnalysisRequest request() {
  AnalysisRequest r;
  r.roles.sales_or_price = "Продажи";
  r.roles.product = "Товар";
  r.roles.category = "Категория";
  r.roles.second_category = "Регион";
  return r;
}

// A context over a private copy of the working table (copies share their columns).
struct Run {
  explicit Run(size_t products)
      : df(working_table(products)), ctx(df, req, storage, [](const std::string&) {}) {
    ctx.has_profit = true;
    // Sales are spread evenly from 0.00 to 9999.99, so about 5000 a row approximates the column's
    // sum without adding it up.
    ctx.total_sales = static_cast<double>(kRows) * 5000;
  }
  Table df;
  AnalysisRequest req = request();
  ResultsStorage storage;
  // Must stay last: members are initialised in declaration order, and ctx is built from the three
  // above.
  RunContext ctx;
};

void BM_ProductStatistics(benchmark::State& state) {
  Run run(static_cast<size_t>(state.range(0)));
  // Every iteration reuses one context, so later ones run over the results of earlier ones.
  for (auto _ : state) run_product_statistics(run.ctx);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_ProductStatistics)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_CategoryStatisticsBoth(benchmark::State& state) {
  Run run(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    run_category_statistics(run.ctx);
    run_second_category_statistics(run.ctx);
  }
}
// The product count leaves the two category columns at 30 and 5 requested values, so one size is
// enough here.
BENCHMARK(BM_CategoryStatisticsBoth)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_Rankings(benchmark::State& state) {
  Run run(static_cast<size_t>(state.range(0)));
  // Called in run order before the loop, so the timing covers the rankings alone.
  run_product_statistics(run.ctx);
  run_category_statistics(run.ctx);
  for (auto _ : state) {
    run_product_rankings(run.ctx);
    run_category_rankings(run.ctx);
  }
}
BENCHMARK(BM_Rankings)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AbcXyz(benchmark::State& state) {
  Run run(static_cast<size_t>(state.range(0)));
  run_product_statistics(run.ctx);
  run_category_statistics(run.ctx);
  for (auto _ : state) {
    run_product_abc_xyz(run.ctx);
    run_category_abc_xyz(run.ctx);
  }
}
BENCHMARK(BM_AbcXyz)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The seven steps in run order, as one analysis run calls them.
void BM_AllGroupSteps(benchmark::State& state) {
  // The table is built before the loop, which keeps its generation out of the first iteration's
  // time.
  const size_t products = static_cast<size_t>(state.range(0));
  (void)working_table(products);
  for (auto _ : state) {
    // Building the Run is timed too, but its table copy shares the cached columns.
    Run run(products);
    run_product_statistics(run.ctx);
    run_category_statistics(run.ctx);
    run_second_category_statistics(run.ctx);
    run_product_rankings(run.ctx);
    run_category_rankings(run.ctx);
    run_product_abc_xyz(run.ctx);
    run_category_abc_xyz(run.ctx);
    benchmark::DoNotOptimize(run.storage);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_AllGroupSteps)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelmor::analysis

BENCHMARK_MAIN();
