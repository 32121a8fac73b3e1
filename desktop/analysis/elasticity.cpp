/*
 * Estimates price elasticity of demand for each product and category by fitting a straight line to
 * the logarithms of price and quantity. estimate_items appends to one list, products before
 * categories, and that list feeds both the detail table, sorted by slope, and the summary of
 * averages and shares. The table builders assume a list with at least one estimate, which
 * run_elasticity checks before calling them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "common/table/compensated_sum.h"
#include "common/table/ranking.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/item_rows.h"
#include "desktop/analysis/price_labels.h"
#include "desktop/analysis/statistics/regression.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

constexpr size_t kMinRowsForElasticity = 5;

// One row of "Эластичность_спроса_детально" before sorting.
struct Estimate {
  // Tells which role column first_row belongs to; the row number alone does not identify the item.
  bool category;
  uint32_t first_row;  // where the item's value is found in its role column
  // The elasticity itself: at -1.5, a price 1% higher goes with a quantity about 1.5% lower.
  double slope;
  double r_squared;
  double p_value;
};

// Natural logarithms, looked up for the small whole numbers that quantities mostly are.
class Logarithms {
 public:
  Logarithms() {
    // Entry 0 stays unfilled; the lookup starts at 1, so zero goes to std::log and gives minus
    // infinity.
    for (size_t v = 1; v < kTabulated; ++v) table_[v] = std::log(static_cast<double>(v));
  }
  double operator()(double v) const {
    // The range is checked before the cast because converting a negative, huge or NaN double to
    // size_t is undefined. NaN fails both comparisons and falls through to std::log.
    if (v >= 1 && v < static_cast<double>(kTabulated)) {
      const auto whole = static_cast<size_t>(v);
      // 12.0 survives the round trip and is looked up; 12.5 truncates to 12, no longer matches and
      // is computed.
      if (static_cast<double>(whole) == v) return table_[whole];
    }
    return std::log(v);
  }

 private:
  static constexpr size_t kTabulated = 1024;
  std::array<double, kTabulated> table_{};
};

// Log-log regressions of quantity on price for every item of a role column with enough
// rows, in order of first appearance. An item whose prices are all equal has no slope and
// is skipped; logarithms of non-positive values give an estimate of NaNs.
void estimate_items(const Column& key, bool category, std::span<const double> price,
                    std::span<const double> qty, std::vector<Estimate>& out) {
  const ItemRows items = item_rows(key);
  const Logarithms log;
  std::vector<double> x, y;
  for (size_t k = 0; k < items.count(); ++k) {
    const auto rows = items.rows_of(k);
    if (rows.size() < kMinRowsForElasticity) continue;  // also the missing value, which has no rows
    // The logarithms are taken per item rather than kept for the whole column.
    gather_transformed(price, rows, log, x);
    gather_transformed(qty, rows, log, y);
    LinearFit fit;
    try {
      // Price is x and quantity is y. Swapping them would leave r unchanged but give a slope that
      // is no longer the elasticity.
      fit = linear_regression(x, y);
    } catch (const std::invalid_argument&) {
      // Only this exception type skips an item; any other leaves the step and ends it for all
      // items.
      continue;
    }
    // Squaring drops the sign, so r = -0.8 is reported as 0.64; the direction shows in the slope
    // alone.
    out.push_back({category, items.first_row[k], fit.slope, fit.r * fit.r, fit.p_value});
  }
}

// "Название": the items' values. From one role column, or from two of the same kind, the
// column keeps that kind; otherwise each cell keeps its own.
Column item_names(const std::vector<Estimate>& estimates, const Column* products,
                  const Column* categories) {
  std::vector<uint32_t> product_rows, category_rows;
  for (const Estimate& e : estimates)
    (e.category ? category_rows : product_rows).push_back(e.first_row);
  // With no category estimates, the non-empty list must hold product ones, so the products pointer
  // is set. The next line relies on the same reasoning for categories.
  if (category_rows.empty()) return products->take(product_rows);
  if (product_rows.empty()) return categories->take(category_rows);
  if (products->type() == ColumnType::Text && categories->type() == ColumnType::Text) {
    // Codes mean something only within their own dictionary, so the texts of both columns are
    // interned again into a common one.
    auto dictionary = std::make_shared<TextDictionary>();
    std::vector<uint32_t> codes(estimates.size());
    for (size_t i = 0; i < estimates.size(); ++i) {
      const Column& source = estimates[i].category ? *categories : *products;
      codes[i] = dictionary->intern(source.text_at(estimates[i].first_row));
    }
    return Column::texts(std::move(codes), std::move(dictionary));
  }
  std::vector<Cell> cells(estimates.size());
  for (size_t i = 0; i < estimates.size(); ++i)
    cells[i] = (estimates[i].category ? categories : products)->cell(estimates[i].first_row);
  return Column::from_cells(cells);
}

// The names must be in the order of the estimates; the sort at the end then moves them together
// with their rows.
Table detail_table(const std::vector<Estimate>& estimates, Column names) {
  const size_t n = estimates.size();
  auto kinds = std::make_shared<TextDictionary>();
  const uint32_t product_code = kinds->intern("Продукт");
  const uint32_t category_code = kinds->intern("Категория");
  std::vector<uint32_t> kind_codes(n);
  std::vector<double> slopes(n), r_squared(n), p_values(n);
  std::vector<std::optional<std::string>> labels(n);
  for (size_t i = 0; i < n; ++i) {
    const Estimate& e = estimates[i];
    kind_codes[i] = e.category ? category_code : product_code;
    slopes[i] = e.slope;
    r_squared[i] = e.r_squared;
    p_values[i] = e.p_value;
    labels[i] = std::string(elasticity_label(e.slope));
  }
  Table t;
  t.set_column(column_name::kItemKind, Column::texts(std::move(kind_codes), std::move(kinds)));
  t.set_column(column_name::kItemName, std::move(names));
  t.set_column(column_name::kElasticity, Column::float64s(std::move(slopes)));
  t.set_column(column_name::kRSquared, Column::float64s(std::move(r_squared)));
  t.set_column("p_value", Column::float64s(std::move(p_values)));
  t.set_column(column_name::kInterpretation, Column::texts(labels));
  // Stable: equal slopes keep the order added (products first); missing slopes go last.
  return sort_by(t, column_name::kElasticity, true);
}

Table summary_table(const std::vector<Estimate>& estimates) {
  std::vector<double> slopes;
  size_t elastic = 0, inelastic = 0;
  for (const Estimate& e : estimates) {
    // NaN slopes are kept out because one would turn the mean into NaN and break the ordering that
    // nth_element needs. They still count in the total below.
    if (!std::isnan(e.slope)) slopes.push_back(e.slope);
    const std::string_view label = elasticity_label(e.slope);
    elastic += label == "Эластичный";
    inelastic += label == "Неэластичный";
  }
  double mean = std::nan(""), median = std::nan("");
  if (!slopes.empty()) {
    CompensatedSum sum;
    for (double s : slopes) sum.add(s);
    mean = sum.value() / static_cast<double>(slopes.size());
    const size_t mid = slopes.size() / 2;
    // Afterwards the element at mid is the one a full sort would put there, and nothing before it
    // is larger.
    std::nth_element(slopes.begin(), slopes.begin() + static_cast<std::ptrdiff_t>(mid),
                     slopes.end());
    median = slopes[mid];
    if (slopes.size() % 2 == 0) {
      // For an even count the other middle value is the largest of the lower half. Slopes -2, -1,
      // -0.5 and 1 give mid = 2, upper value -0.5, lower value -1 and median -0.75.
      const double lower =
          *std::max_element(slopes.begin(), slopes.begin() + static_cast<std::ptrdiff_t>(mid));
      median = (lower + median) / 2;
    }
  }
  // The shares are taken over all estimates, including those with NaN slopes: 2 elastic items out
  // of 4 make 50%, even if a third has no usable slope. An empty list would divide by zero.
  const double all = static_cast<double>(estimates.size());
  Table t;
  t.set_column(column_name::kIndicator, Column::texts({{"Средняя эластичность"},
                                                       {"Медианная эластичность"},
                                                       {"Доля эластичных товаров"},
                                                       {"Доля неэластичных товаров"}}));
  t.set_column(column_name::kValue,
               Column::float64s({mean, median, static_cast<double>(elastic) / all * 100,
                                 static_cast<double>(inelastic) / all * 100}));
  return t;
}

}  // namespace

void run_elasticity(RunContext& ctx) {
  if (!ctx.option(AnalysisOption::Elasticity) || !ctx.calc_mode()) return;
  ctx.log("📊 Расчёт эластичности спроса...");
  const Table& df = ctx.df;
  const ColumnRoles& roles = ctx.roles();
  // A null pointer stands for a role that was not assigned; item_names receives the same pointers.
  const Column* products = roles.product.empty() ? nullptr : &df.column(roles.product);
  const Column* categories = roles.category.empty() ? nullptr : &df.column(roles.category);
  if (products == nullptr && categories == nullptr) return;

  const std::vector<double>& price = df.column(column_name::kPrice).float64_values();
  const std::vector<double>& qty = df.column(column_name::kQuantity).float64_values();
  std::vector<Estimate> estimates;
  // Products go first, and the stable sort keeps them ahead of categories with an equal slope.
  if (products != nullptr) estimate_items(*products, false, price, qty, estimates);
  if (categories != nullptr) estimate_items(*categories, true, price, qty, estimates);
  if (estimates.empty()) return;

  Table detail = detail_table(estimates, item_names(estimates, products, categories));
  // Read before the table is moved into storage, because the closing log line still needs the
  // count.
  const size_t rows = detail.row_count();
  ctx.storage.store(table_name::kElasticityDetail, std::move(detail));
  ctx.storage.store(table_name::kElasticitySummary, summary_table(estimates));
  ctx.log("✅ Эластичность спроса рассчитана для " + std::to_string(rows) + " позиций");
}

}  // namespace trelmor::analysis
