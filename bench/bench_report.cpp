// Writing the workbook reports of a results storage whose product tables have 100,000 rows:
// the group statistics, rankings and ABC-XYZ steps run over a synthetic working table of
// 300,000 rows (three per product), then the styled workbook (its charts and page setup
// included) and the plain one are written.
// The storage holds the product statistics and the ABC-XYZ details (100,000 rows each) and
// the small tables; a second case holds the product statistics alone. peak_rss_MiB is the
// process's peak resident memory so far (the storage included).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "bench/synthetic_keys.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/report/plain_report.h"
#include "desktop/report/styled_report.h"

namespace trelmor {
namespace {

constexpr size_t kProducts = 100'000;
constexpr size_t kRows = 3 * kProducts;

const analysis::ResultsStorage& storage() {
  static const analysis::ResultsStorage stored = [] {
    std::mt19937_64 rng(7);
    Table df;
    std::vector<uint32_t> products(kRows);
    for (size_t i = 0; i < kRows; ++i) products[i] = static_cast<uint32_t>(i % kProducts);
    df.set_column("Товар", synthetic_text_key(std::move(products), kProducts, "Товар"));
    df.set_column("Категория", random_text_key(kRows, 30, rng, "Категория"));
    std::vector<double> sales(kRows), profit(kRows), margin(kRows);
    for (size_t i = 0; i < kRows; ++i) {
      sales[i] = static_cast<double>(rng() % 1'000'000) / 100.0;
      profit[i] = sales[i] * 0.3 - static_cast<double>(rng() % 1000) / 100.0;
      margin[i] = sales[i] == 0 ? 0.0 : profit[i] / sales[i] * 100;
    }
    df.set_column("Продажи", Column::float64s(std::move(sales)));
    df.set_column("Прибыль", Column::float64s(std::move(profit)));
    df.set_column("Маржа_%", Column::float64s(std::move(margin)));

    analysis::AnalysisRequest request;
    request.roles.sales_or_price = "Продажи";
    request.roles.product = "Товар";
    request.roles.category = "Категория";
    analysis::ResultsStorage out;
    analysis::RunContext ctx(df, request, out, [](const std::string&) {});
    ctx.has_profit = true;
    ctx.total_sales = static_cast<double>(kRows) * 5000;
    analysis::run_product_statistics(ctx);
    analysis::run_category_statistics(ctx);
    analysis::run_product_rankings(ctx);
    analysis::run_category_rankings(ctx);
    analysis::run_product_abc_xyz(ctx);
    return out;
  }();
  return stored;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Only the product statistics table, as the one large table of the storage.
const analysis::ResultsStorage& product_table_only() {
  static const analysis::ResultsStorage stored = [] {
    analysis::ResultsStorage out;
    out.store("Метрики_по_продуктам", storage().get("Метрики_по_продуктам"));
    return out;
  }();
  return stored;
}

template <typename Write>
void run(benchmark::State& state, const analysis::ResultsStorage& s, Write write) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("bench-report-" + std::to_string(::getpid()) + ".xlsx");
  for (auto _ : state) write(s, path);
  state.counters["product_rows"] = static_cast<double>(s.get("Метрики_по_продуктам").row_count());
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
  state.counters["peak_rss_MiB"] = peak_rss_mib();
  if (!std::getenv("TRELMOR_KEEP_REPORT")) std::filesystem::remove(path);
}

void styled(const analysis::ResultsStorage& s, const std::filesystem::path& p) {
  report::write_styled_report(s, p);
}
void plain(const analysis::ResultsStorage& s, const std::filesystem::path& p) {
  report::write_plain_report(s, p);
}

void BM_StyledReport_ProductTable(benchmark::State& state) {
  run(state, product_table_only(), styled);
}
void BM_StyledReport_AllTables(benchmark::State& state) { run(state, storage(), styled); }
void BM_PlainReport_AllTables(benchmark::State& state) { run(state, storage(), plain); }
BENCHMARK(BM_StyledReport_ProductTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StyledReport_AllTables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainReport_AllTables)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace trelmor
BENCHMARK_MAIN();
