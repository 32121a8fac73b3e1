/*
 * Measures how price and quantity move together, over the whole table and within single products
 * and categories. The results collect in one vector in that order, and correlation_table turns
 * them into one table whose column order depends on which row came first. The price and quantity
 * columns are read as plain numbers row by row, so the step runs only in the mode that writes
 * them. When nothing qualifies, no table is stored.
 */
#include <algorithm>
#include <memory>

#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/item_rows.h"
#include "desktop/analysis/measure_columns.h"
#include "desktop/analysis/price_labels.h"
#include "desktop/analysis/statistics/pearson.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

// Applies to products only; categories are passed SIZE_MAX, so all of them are tried.
constexpr size_t kMaxProductItems = 20;
constexpr size_t kMinRowsForCorrelation = 6;

// The enumerators index codes_by_level in correlation_table, so both must keep the same order.
enum class Level { Overall, Product, Category };

struct CorrelationRow {
  Level level;
  Cell name;  // missing for the whole table
  PearsonCorrelation value;
};

// A constant series has zero variance, which would make the correlation 0/0. A NaN deviation also
// fails the comparison.
bool has_spread(std::span<const double> values) { return sample_std(values) > 0; }

// Rows for the first `limit` items of a role column in order of first appearance (the
// missing value takes a place but never qualifies).
void correlate_items(const Column& key, Level level, size_t limit, std::span<const double> price,
                     std::span<const double> qty, std::vector<CorrelationRow>& out) {
  const ItemRows items = item_rows(key);
  std::vector<double> x, y;
  // The limit counts items looked at, not rows produced: if 5 of the first 20 products are
  // skipped, 15 rows come out and the 21st product is not tried.
  for (size_t k = 0; k < std::min(limit, items.count()); ++k) {
    const auto rows = items.rows_of(k);
    if (rows.size() < kMinRowsForCorrelation) continue;
    gather(price, rows, x);
    gather(qty, rows, y);
    // Both sides need spread, since the coefficient divides by the deviation of each.
    if (!has_spread(x) || !has_spread(y)) continue;
    out.push_back({level, key.cell(items.first_row[k]), pearson_correlation(x, y)});
  }
}

// Columns in the order in which they first occur across the rows: the whole-table row has
// no name, so with it first the name column comes last, and without item rows there is none.
Table correlation_table(const std::vector<CorrelationRow>& rows) {
  const size_t n = rows.size();
  auto levels = std::make_shared<TextDictionary>();
  const uint32_t codes_by_level[] = {levels->intern("Общий"), levels->intern("Продукт"),
                                     levels->intern("Категория")};
  std::vector<uint32_t> level_codes(n);
  std::vector<Cell> names(n);
  std::vector<double> r(n), p(n);
  std::vector<std::optional<std::string>> labels(n);
  bool any_item = false;
  for (size_t i = 0; i < n; ++i) {
    const CorrelationRow& row = rows[i];
    const bool item = row.level != Level::Overall;
    any_item = any_item || item;
    level_codes[i] = codes_by_level[static_cast<int>(row.level)];
    names[i] = row.name;
    r[i] = row.value.r;
    p[i] = row.value.p_value;
    labels[i] = std::string(correlation_strength(row.value.r, item));
  }
  // Needs at least one row; run_correlation returns early when there is none.
  const bool name_first = rows.front().level != Level::Overall;
  Table t;
  t.set_column(column_name::kLevel, Column::texts(std::move(level_codes), std::move(levels)));
  if (name_first) t.set_column(column_name::kItemName, Column::from_cells(names));
  t.set_column(column_name::kCorrelation, Column::float64s(std::move(r)));
  t.set_column("p_value", Column::float64s(std::move(p)));
  t.set_column(column_name::kInterpretation, Column::texts(labels));
  if (!name_first && any_item) t.set_column(column_name::kItemName, Column::from_cells(names));
  return t;
}

}  // namespace

void run_correlation(RunContext& ctx) {
  if (!ctx.option(AnalysisOption::Correlation) || !ctx.calc_mode()) return;
  ctx.log("🔗 Анализ корреляции цена-количество...");
  const Table& df = ctx.df;
  const std::vector<double>& price = df.column(column_name::kPrice).float64_values();
  const std::vector<double>& qty = df.column(column_name::kQuantity).float64_values();

  std::vector<CorrelationRow> rows;
  // The whole table needs only two rows here, not the six asked of a single item.
  if (df.row_count() > 1 && has_spread(price) && has_spread(qty))
    rows.push_back({Level::Overall, Cell{}, pearson_correlation(price, qty)});
  if (!ctx.roles().product.empty())
    correlate_items(df.column(ctx.roles().product), Level::Product, kMaxProductItems, price, qty,
                    rows);
  if (!ctx.roles().category.empty())
    correlate_items(df.column(ctx.roles().category), Level::Category, SIZE_MAX, price, qty, rows);
  if (rows.empty()) return;

  ctx.storage.store(table_name::kPriceQuantityCorrelation, correlation_table(rows));
  ctx.log("✅ Корреляция рассчитана для " + std::to_string(rows.size()) + " позиций");
}

}  // namespace trelmor::analysis
