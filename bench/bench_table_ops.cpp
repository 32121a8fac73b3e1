// Table operations on a 1,000,000-row synthetic sales table: grouping with the usual
// statistics by a text key of 300 or 100,000 values, month bins, a join, coercions.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

#include "bench/synthetic_keys.h"
#include "common/table/aggregation.h"
#include "common/table/coercion.h"
#include "common/table/join.h"
#include "common/table/ranking.h"
#include "common/table/time_bins.h"

namespace trelmor {
namespace {

constexpr size_t kRows = 1'000'000;

// Built once, on the first call, and shared by the benchmarks here, so they all work on the same
// rows. The fixed seed repeats the data from run to run. The columns draw from one generator in
// turn, so adding or moving a draw changes every column filled after it.
const Table& sales() {
  static const Table t = [] {
    std::mt19937_64 rng(42);
    Table out;
    out.set_column("Категория", random_text_key(kRows, 300, rng, "Категория"));
    out.set_column("Товар", random_text_key(kRows, 100'000, rng, "Товар"));
    std::vector<double> amounts(kRows);
    // Amounts run from 0.00 to 9999.99: a remainder of 123456 becomes 1234.56.
    for (auto& a : amounts) a = static_cast<double>(rng() % 1'000'000) / 100.0;  // money, in cents
    out.set_column("Продажи", Column::float64s(std::move(amounts)));
    std::vector<int64_t> micros(kRows);
    const int64_t start = make_date(2021, 1, 1).micros;
    // The remainder is a count of whole seconds below 1,095 days, so the times run from 2021-01-01
    // 00:00:00 to 2023-12-31 23:59:59.
    for (auto& m : micros)
      m = start + static_cast<int64_t>(rng() % (3 * 365 * 86400ULL)) * kMicrosPerSecond;
    out.set_column("Дата", Column::datetimes(std::move(micros)));
    return out;
  }();
  return t;
}

void BM_GroupByStatistics(benchmark::State& state) {
  // The argument only picks the key column. 300 and 100,000 repeat the key counts given in
  // sales(), so a count changed there must be changed here and in the registration too.
  const char* key = state.range(0) == 300 ? "Категория" : "Товар";
  const std::vector<Aggregation> aggs = {{"Продажи", Aggregate::Sum, "sum"},
                                         {"Продажи", Aggregate::Mean, "mean"},
                                         {"Продажи", Aggregate::Median, "median"},
                                         {"Продажи", Aggregate::Std, "std"}};
  for (auto _ : state) {
    Table out = group_by(sales(), {key}, aggs);
    benchmark::DoNotOptimize(out);
  }
  // Counts input rows, not groups, so the reported rate is rows per second and can be compared
  // between the two key sizes.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_GroupByStatistics)->Arg(300)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_GroupRowsTwoKeys(benchmark::State& state) {
  for (auto _ : state) {
    // 300 categories and 100,000 products allow 30,000,000 pairs for 1,000,000 rows, so the groups
    // can be nearly as many as the rows. No statistic is computed, which leaves the cost of
    // grouping alone.
    Grouping g = group_rows(sales(), {"Категория", "Товар"});
    benchmark::DoNotOptimize(g);
  }
}
BENCHMARK(BM_GroupRowsTwoKeys)->Unit(benchmark::kMillisecond);

void BM_MonthBinsSum(benchmark::State& state) {
  for (auto _ : state) {
    Table out = sum_by_month(sales(), "Дата", "Продажи", MonthLabel::LastDay);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MonthBinsSum)->Unit(benchmark::kMillisecond);

void BM_DayBinsSum(benchmark::State& state) {
  for (auto _ : state) {
    // The bins are found again in every iteration, so the time covers both assigning rows to days
    // and summing them.
    const CalendarBins bins = day_bins(sales().column("Дата"));
    Column sums = aggregate_bins(bins, sales().column("Продажи"), Aggregate::Sum);
    benchmark::DoNotOptimize(sums);
  }
}
BENCHMARK(BM_DayBinsSum)->Unit(benchmark::kMillisecond);

// Per-product statistics joined back onto every sale row (100,000 keys, 1,000,000 rows).
void BM_LeftJoinProductStats(benchmark::State& state) {
  // Both inputs are made before the loop, so only the join is timed. Grouping leaves one row per
  // product in the right table, so the join cannot multiply the sale rows.
  const Table stats = group_by(sales(), {"Товар"}, {{"Продажи", Aggregate::Sum, "Итого"}});
  const Table left = sales().select_columns({"Товар", "Продажи"});
  for (auto _ : state) {
    Table out = left_join(left, stats, "Товар");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LeftJoinProductStats)->Unit(benchmark::kMillisecond);

void BM_SortByAmountDescending(benchmark::State& state) {
  for (auto _ : state) {
    // The result is a list of row numbers, so the time does not include moving any column into the
    // new order.
    std::vector<uint32_t> order = sorted_row_order(sales(), {{"Продажи", false}});
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_SortByAmountDescending)->Unit(benchmark::kMillisecond);

// Dates as texts, 1,096 distinct days: each distinct text is read once.
void BM_ToDatetimeOfTexts(benchmark::State& state) {
  const Column& dates = sales().column("Дата");
  std::vector<std::optional<std::string>> texts(kRows);
  // The texts are prepared outside the timed loop, and the conversion writes to a new column, so
  // every iteration starts from texts again.
  for (size_t i = 0; i < kRows; ++i) texts[i] = format_iso_date(dates.datetime_at(i));
  const Column text_dates = Column::texts(texts);
  for (auto _ : state) {
    Column out = to_datetime(text_dates);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ToDatetimeOfTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelmor

BENCHMARK_MAIN();
