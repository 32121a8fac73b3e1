/*
 * Builds the per-product and per-category summary tables. Each public function lists its
 * statistics as source column, aggregate and output name, and grouped_statistics groups the rows
 * once and adds one column per entry. Share and variation are then derived from the columns just
 * made, so they depend on the total, mean and deviation being in the list. The order of the list
 * is the order of the output columns.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "common/table/aggregation.h"
#include "common/text/message_text.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/group_statistics.h"
#include "desktop/analysis/label_column.h"

namespace trelmor::analysis {

namespace {

// One output column: its name, the column of the working table it is computed from, and the
// aggregate applied.
struct Statistic {
  const char* output;
  const char* values;
  Aggregate kind;
};

// The order is tied to band_of, whose result is used as an index here and as a text code in
// add_variation.
constexpr std::array<std::string_view, 3> kBands = {"Высокая", "Средняя", "Низкая"};

// Index into kBands; both thresholds inclusive, and NaN fails both comparisons.
uint8_t band_of(double variation_percent) {
  // So 30 gives 0, 30.1 and 60 give 1, and 60.1 or NaN gives 2.
  if (variation_percent <= 30) return 0;
  if (variation_percent <= 60) return 1;
  return 2;
}

void add_share(Table& stats, double total_sales) {
  const std::vector<double>& sums = stats.column(column_name::kTotalSales).float64_values();
  std::vector<double> share(sums.size(), 0.0);
  // A zero total leaves every share at 0 instead of dividing by it; otherwise sales of 25 out of
  // 200 give 12.5.
  if (total_sales != 0)
    for (size_t i = 0; i < sums.size(); ++i) share[i] = sums[i] / total_sales * 100;
  stats.set_column(column_name::kSharePercent, Column::float64s(std::move(share)));
}

void add_variation(Table& stats) {
  // Both references point into stats, so all reading is finished before the first set_column below
  // changes the table.
  const Column& std_dev = stats.column(column_name::kStdDev);
  const Column& mean = stats.column(column_name::kMeanSales);
  std::vector<double> percent(stats.row_count());
  std::vector<uint8_t> band(stats.row_count());
  for (size_t i = 0; i < percent.size(); ++i) {
    // A deviation of 20 on a mean of 50 gives 40 percent and band 1. The band is taken from the
    // unrounded percent.
    percent[i] = variation_ratio(std_dev.number_at(i), mean.number_at(i)) * 100;
    band[i] = band_of(percent[i]);
  }
  stats.set_column(column_name::kVariationPercent, Column::float64s(std::move(percent)));
  stats.set_column(column_name::kStability, label_column(band, kBands));
}

// A key column named like one of the table's own columns would be overwritten by it.
void require_distinct_key(const std::string& key, std::span<const Statistic> statistics,
                          const StatisticsColumns& columns) {
  // Only names this call will really produce are checked, so a key named like the share column is
  // accepted when shares are off.
  std::vector<std::string_view> names;
  for (const Statistic& s : statistics) names.emplace_back(s.output);
  if (columns.share) names.emplace_back(column_name::kSharePercent);
  if (columns.variation)
    names.insert(names.end(), {column_name::kVariationPercent, column_name::kStability});
  for (std::string_view name : names)
    if (key == name)
      throw TableError("the grouping column " + quoted_name(key) +
                       " has the name of a statistics column");
}

// One grouping of the working table by the key, then one aggregated column per statistic
// and the optional columns: every column lines up with the same group rows, as a join on
// the key would give.
Table grouped_statistics(const Table& df, const std::string& key,
                         std::span<const Statistic> statistics, const StatisticsColumns& columns) {
  // The check comes before the grouping, so a clashing name fails before any work on the rows.
  require_distinct_key(key, statistics, columns);
  const Grouping grouping = group_rows(df, {key});
  // Starting from the grouping's keys puts the key column first and fixes the row order for the
  // columns added after it.
  Table out = grouping.keys;
  // Statistics of the same column share their passes over the rows.
  std::deque<std::pair<std::string_view, GroupAggregates>> by_column;
  // A product summary with profit has seven statistics but only three source columns, so three
  // GroupAggregates serve them all.
  for (const Statistic& s : statistics) {
    auto same = std::find_if(by_column.begin(), by_column.end(),
                             [&s](const auto& entry) { return entry.first == s.values; });
    // Adding at the end of a deque does not move its elements, so existing entries stay where they
    // are as new source columns arrive.
    GroupAggregates& aggregates =
        same != by_column.end()
            ? same->second
            : by_column.emplace_back(s.values, GroupAggregates(grouping, df.column(s.values)))
                  .second;
    out.set_column(s.output, aggregates.aggregate(s.kind));
  }
  // These run after the loop because they read its columns; share comes before variation to keep
  // the column order.
  if (columns.share) add_share(out, columns.total_sales);
  if (columns.variation) add_variation(out);
  return out;
}

}  // namespace

double variation_ratio(double std_dev, double mean) {
  // The zero mean is tested first, so the result is 0 even when the deviation is NaN.
  if (mean == 0) return 0.0;
  return std_dev / mean;  // NaN stays NaN
}

std::string_view stability_band(double variation_percent) {
  // The view points at constant text, so it stays valid after the call.
  return kBands[band_of(variation_percent)];
}

Table product_statistics(const Table& df, const std::string& product_col,
                         const StatisticsColumns& columns) {
  std::vector<Statistic> statistics = {
      {column_name::kTotalSales, column_name::kSales, Aggregate::Sum},
      {column_name::kMeanSales, column_name::kSales, Aggregate::Mean},
      {column_name::kMedian, column_name::kSales, Aggregate::Median},
      {column_name::kStdDev, column_name::kSales, Aggregate::Std},
      {column_name::kTransactionCount, column_name::kSales, Aggregate::Count}};
  if (columns.profit) {
    statistics.push_back({column_name::kTotalProfit, column_name::kProfit, Aggregate::Sum});
    statistics.push_back({column_name::kMeanMargin, column_name::kMarginPercent, Aggregate::Mean});
  }
  return grouped_statistics(df, product_col, statistics, columns);
}

Table category_statistics(const Table& df, const std::string& category_col,
                          const StatisticsColumns& columns) {
  // Count stands before the deviation here, the reverse of the product table, and there is no
  // median; with profit on, no mean margin is added either.
  std::vector<Statistic> statistics = {
      {column_name::kTotalSales, column_name::kSales, Aggregate::Sum},
      {column_name::kMeanSales, column_name::kSales, Aggregate::Mean},
      {column_name::kTransactionCount, column_name::kSales, Aggregate::Count},
      {column_name::kStdDev, column_name::kSales, Aggregate::Std}};
  if (columns.profit)
    statistics.push_back({column_name::kTotalProfit, column_name::kProfit, Aggregate::Sum});
  return grouped_statistics(df, category_col, statistics, columns);
}

}  // namespace trelmor::analysis
