// The dashboard on a 1,000,000-row working table as an analysis run leaves it (dates as
// date-times, sales and profit derived): building it (snapshot, filter entries, chart pages,
// side panel), one filter action with a period and one category (pages and side panel
// included), and a reset. With 300 and with 100,000 distinct products.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <random>

#include "bench/synthetic_keys.h"
#include "desktop/dashboard/model/dashboard_session.h"

namespace trelmor::dashboard {
namespace {

constexpr size_t kRows = 1'000'000;
const DashboardRoles kRoles{"Дата", "Категория", "Регион", "Товар"};

const Table& working_table(size_t products) {
  static std::map<size_t, Table> tables;
  auto [it, added] = tables.try_emplace(products);
  if (!added) return it->second;
  std::mt19937_64 rng(7);
  Table& t = it->second;
  // Three years, in date order as the forecast step leaves them.
  std::vector<int64_t> micros(kRows);
  const int64_t start = make_date(2022, 1, 1).micros, span = 3 * 365 * kMicrosPerDay;
  for (size_t i = 0; i < kRows; ++i)
    micros[i] = start + static_cast<int64_t>(i) * (span / static_cast<int64_t>(kRows)) +
                static_cast<int64_t>(rng() % 3600) * kMicrosPerSecond;
  t.set_column("Дата", Column::datetimes(std::move(micros)));
  t.set_column("Категория", random_text_key(kRows, 30, rng, "Категория"));
  t.set_column("Регион", random_text_key(kRows, 50, rng, "Регион"));
  t.set_column("Товар", random_text_key(kRows, products, rng, "Товар"));
  std::vector<double> sales(kRows), profit(kRows);
  for (size_t i = 0; i < kRows; ++i) {
    sales[i] = static_cast<double>(rng() % 1'000'000) / 100.0;
    profit[i] = sales[i] * 0.3 - static_cast<double>(rng() % 1000) / 100.0;
  }
  t.set_column("Продажи", Column::float64s(std::move(sales)));
  t.set_column("Прибыль", Column::float64s(std::move(profit)));
  return t;
}

void report_peak_memory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BuildDashboard(benchmark::State& state) {
  const Table& run_table = working_table(static_cast<size_t>(state.range(0)));
  const StatisticsTables stats = regroup_statistics(run_table, kRoles);
  for (auto _ : state) {
    const DashboardSession session(run_table, kRoles, {});
    const DashboardPages pages = session.pages(stats, &run_table);
    std::optional<SidePanelKey> key;
    auto side = refresh_side_panel(&run_table, kRoles, key);
    benchmark::DoNotOptimize(pages);
    benchmark::DoNotOptimize(side);
  }
  report_peak_memory(state);
}

FilterSelection period_and_category(const DashboardSession& session) {
  FilterSelection s;
  s.date_from = "2023-03-01";
  s.date_to = "2024-06-30";
  s.categories = {session.filter_panel().categories->values.at(3)};
  return s;
}

void BM_FilterAction(benchmark::State& state) {
  const Table& run_table = working_table(static_cast<size_t>(state.range(0)));
  const DashboardSession session(run_table, kRoles, {});
  const FilterSelection selection = period_and_category(session);
  std::optional<SidePanelKey> key;
  for (auto _ : state) {
    Table working = run_table;
    auto result = session.apply_filters(selection, working, key);
    benchmark::DoNotOptimize(result);
  }
  report_peak_memory(state);
}

void BM_Reset(benchmark::State& state) {
  const Table& run_table = working_table(static_cast<size_t>(state.range(0)));
  const DashboardSession session(run_table, kRoles, {});
  std::optional<SidePanelKey> key;
  for (auto _ : state) {
    state.PauseTiming();
    FilterSelection selection = period_and_category(session);
    Table working = run_table;
    state.ResumeTiming();
    // With a product role the reset runs one filter action (the category still selected)
    // and then redraws the pages from the whole snapshot.
    auto result = session.reset(selection, working, key);
    benchmark::DoNotOptimize(result);
  }
  report_peak_memory(state);
}

BENCHMARK(BM_BuildDashboard)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterAction)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reset)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelmor::dashboard

BENCHMARK_MAIN();
