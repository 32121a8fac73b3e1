/*
 * Checks the elasticity step, which fits ln quantity against ln price for each product and
 * category and reads the slope as the elasticity. The tests run sales tables through run_logged
 * and look at the detail table, sorted by slope, at the summary computed from it, and at the log.
 * An item needs 5 rows and more than one price to get a row. A quantity of 0 does not remove the
 * item; it keeps its row with missing estimates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/analysis/price_labels.h"
#include "tests/analysis/step_request.h"

namespace trelmor::analysis {
namespace {

using test_support::lines_from;
using test_support::numbers_of;
using test_support::request_with_options;
using test_support::run_logged;
using test_support::texts_of;

// One input row, with a whole-number quantity. The unnamed namespace keeps this struct apart from
// the other tests' Sale structs, whose fields differ.
struct Sale {
  std::optional<std::string> product;
  std::string category;
  double price;
  int64_t qty;
};

// Stores quantities as Int64, so the step is tested on an integer column although it works with
// logarithms.
Table price_table(const std::vector<Sale>& sales) {
  std::vector<std::optional<std::string>> products, categories;
  std::vector<double> prices;
  std::vector<int64_t> qty;
  for (const auto& s : sales) {
    products.push_back(s.product);
    categories.push_back(s.category);
    prices.push_back(s.price);
    qty.push_back(s.qty);
  }
  Table t;
  t.set_column("Товар", Column::texts(products));
  t.set_column("Группа", Column::texts(categories));
  t.set_column("Цена", Column::float64s(std::move(prices)));
  t.set_column("Кол", Column::int64s(std::move(qty)));
  return t;
}

// The roles name the columns that price_table creates, so the two must change together. An empty
// option list gives a request in which the step must not run.
AnalysisRequest calc_request(std::initializer_list<AnalysisOption> options, bool products = true,
                             bool categories = true) {
  AnalysisRequest r = request_with_options(options, CalcMode::Calc);
  r.roles.sales_or_price = "Цена";
  r.roles.quantity = "Кол";
  if (products) r.roles.product = "Товар";
  if (categories) r.roles.category = "Группа";
  return r;
}

// Products in order of appearance D, A, (missing), B, C; categories K3, K1, K2.
//   A: 5 rows                        -> estimate
//   B: 4 rows                        -> too few
//   C: 6 rows at one price           -> regression fails, skipped
//   D: 5 rows, one quantity of 0     -> missing estimate, "Единичная"
//   K1 = A + the rows without product, K2 = B + C, K3 = D.
const std::vector<Sale>& mixed_sales() {
  // Built on the first call and then shared by reference. The items are interleaved, so the step
  // has to collect each group's rows from all over the table.
  static const std::vector<Sale> sales = {
      {"D", "K3", 1, 10},         {"A", "K1", 1, 50},         {std::nullopt, "K1", 6, 9},
      {"A", "K1", 2, 30},         {"D", "K3", 2, 0},          {"B", "K2", 2, 5},
      {"A", "K1", 3, 18},         {std::nullopt, "K1", 7, 8}, {"C", "K2", 7, 1},
      {"A", "K1", 4, 14},         {"B", "K2", 3, 4},          {"C", "K2", 7, 2},
      {"A", "K1", 5, 10},         {"D", "K3", 3, 6},          {std::nullopt, "K1", 8, 6},
      {"B", "K2", 4, 3},          {"C", "K2", 7, 3},          {"D", "K3", 4, 5},
      {std::nullopt, "K1", 9, 5}, {"C", "K2", 7, 4},          {"B", "K2", 5, 3},
      {"C", "K2", 7, 5},          {"D", "K3", 5, 4},          {std::nullopt, "K1", 10, 4},
      {"C", "K2", 7, 6},
  };
  return sales;
}

TEST(ElasticityLabel, BoundsAroundMinusOne) {
  // The label depends on which side of -1 the slope lies. NaN is neither below nor above -1 and
  // shares the label of exactly -1, which is how items without an estimate come to be labelled.
  const struct {
    double slope;
    const char* label;
  } cases[] = {{-1.0, "Единичная"},
               {-1.0001, "Эластичный"},
               {-0.9999, "Неэластичный"},
               {NAN, "Единичная"},
               {0.5, "Неэластичный"}};
  for (const auto& c : cases) EXPECT_EQ(elasticity_label(c.slope), c.label) << c.slope;
}

TEST(Elasticity, ProductsAndCategoriesSortedTogether) {
  const auto run =
      run_logged(price_table(mixed_sales()), calc_request({AnalysisOption::Elasticity}));

  // Slopes, R² and p from scipy.stats.linregress(ln price, ln qty) over each item's rows.
  const double a = -0.99303105888056, k1 = -1.081912553614711, k2 = -0.35691927294922426;
  const Table& detail = run.table("Эластичность_спроса_детально");
  EXPECT_EQ(detail.name_texts(),
            (std::vector<std::string>{"Тип", "Название", "Эластичность", "R_квадрат", "p_value",
                                      "Интерпретация"}));
  // Products and categories form one sorted list rather than two blocks: K1 at -1.08, A at -0.99,
  // K2 at -0.36. B and C have no row of their own, but their rows still count in K2.
  EXPECT_EQ(
      texts_of(detail.column("Тип")),
      (std::vector<std::string>{"Категория", "Продукт", "Категория", "Продукт", "Категория"}));
  // K3 consists of D's rows, so the same quantity of 0 leaves both without a slope. D comes first
  // because products are added before categories.
  EXPECT_EQ(texts_of(detail.column("Название")),
            (std::vector<std::string>{"K1", "A", "K2", "D", "K3"}))
      << "by slope ascending; missing slopes last in the order added";
  // Only the first three rows have slopes; the two missing ones are checked further down.
  const auto slopes = numbers_of(detail.column("Эластичность"));
  EXPECT_NEAR(slopes[0], k1, 1e-12);
  EXPECT_NEAR(slopes[1], a, 1e-12);
  EXPECT_NEAR(slopes[2], k2, 1e-12);
  const auto r2 = numbers_of(detail.column("R_квадрат"));
  EXPECT_NEAR(r2[0], 0.9831288632003148, 1e-12);
  EXPECT_NEAR(r2[1], 0.9850599376622363, 1e-12);
  EXPECT_NEAR(r2[2], 0.09338165393956194, 1e-12);
  const auto p = numbers_of(detail.column("p_value"));
  // The tolerance follows the size of the value: 1e-12 here would let the fifth significant digit
  // of 2.2e-08 be wrong.
  EXPECT_NEAR(p[0], 2.230424384361828e-08, 1e-17);
  EXPECT_NEAR(p[1], 0.0007785299173115193, 1e-13);
  EXPECT_NEAR(p[2], 0.39053742874307706, 1e-10);
  // A quantity of 0 has no finite logarithm, so R² and p go missing together with the slope.
  for (const char* col : {"Эластичность", "R_квадрат", "p_value"}) {
    EXPECT_TRUE(detail.column(col).is_missing(3) && detail.column(col).is_missing(4)) << col;
  }
  EXPECT_EQ(texts_of(detail.column("Интерпретация")),
            (std::vector<std::string>{"Эластичный", "Неэластичный", "Неэластичный", "Единичная",
                                      "Единичная"}));

  const Table& summary = run.table("Эластичность_спроса_сводка");
  EXPECT_EQ(texts_of(summary.column("Показатель")),
            (std::vector<std::string>{"Средняя эластичность", "Медианная эластичность",
                                      "Доля эластичных товаров", "Доля неэластичных товаров"}));
  // The mean and the median skip missing slopes, so they rest on three values, whose middle one is
  // A's. The shares divide by all 5 rows: K1 is 1 of 5, A and K2 are 2 of 5. They add up to 60,
  // since the two rows without a slope belong to neither.
  const auto values = numbers_of(summary.column("Значение"));
  EXPECT_NEAR(values[0], (a + k1 + k2) / 3, 1e-12);
  EXPECT_NEAR(values[1], a, 1e-12);
  EXPECT_DOUBLE_EQ(values[2], 20.0) << "1 of 5 rows, missing slopes counted";
  EXPECT_DOUBLE_EQ(values[3], 40.0);

  // The count is that of the detail rows, including the two without estimates.
  EXPECT_EQ(lines_from(run.log, "📊 Расчёт эластичности спроса..."),
            (std::vector<std::string>{"📊 Расчёт эластичности спроса...",
                                      "✅ Эластичность спроса рассчитана для 5 позиций"}));
}

TEST(Elasticity, EqualSlopesKeepTheOrderOfAppearance) {
  // "Z" and "Y" have the same rows, so the same slope; "Z" appears first.
  std::vector<Sale> sales;
  // Quantities run 17, 14, 11, 8, 5, so the logarithms are finite and the slope exists.
  for (int i = 1; i <= 5; ++i) {
    sales.push_back({"Z", "K", static_cast<double>(i), 20 - 3 * i});
    sales.push_back({"Y", "K", static_cast<double>(i), 20 - 3 * i});
  }
  // With categories on, K would add a third row and the median would no longer be taken over two
  // slopes.
  const auto run =
      run_logged(price_table(sales), calc_request({AnalysisOption::Elasticity}, true, false));
  const Table& detail = run.table("Эластичность_спроса_детально");
  // Only a stable sort guarantees this order when the slopes are equal.
  EXPECT_EQ(texts_of(detail.column("Название")), (std::vector<std::string>{"Z", "Y"}));
  // Exact equality holds because both fits see the same numbers in the same order.
  EXPECT_EQ(detail.column("Эластичность").number_at(0), detail.column("Эластичность").number_at(1));
  EXPECT_DOUBLE_EQ(run.table("Эластичность_спроса_сводка").column("Значение").number_at(1),
                   detail.column("Эластичность").number_at(0))
      << "median of two equal slopes";
}

TEST(Elasticity, NamesFromRoleColumnsOfDifferentKindsKeepTheirKinds) {
  Table t = price_table(mixed_sales());
  std::vector<int64_t> group_numbers;
  // K1, K2 and K3 become 1, 2 and 3, so category names are integers while product names stay
  // texts.
  for (const auto& s : mixed_sales())
    group_numbers.push_back(s.category == "K1" ? 1 : s.category == "K2" ? 2 : 3);
  t.set_column("Группа", Column::int64s(group_numbers));
  const auto run = run_logged(t, calc_request({AnalysisOption::Elasticity}));
  const Column& names = run.table("Эластичность_спроса_детально").column("Название");
  // Stops the test here if the size is wrong, because the lines below read cells 0 to 4.
  ASSERT_EQ(names.size(), 5u);
  // The rows stand as in the sorted test: K1, A, K2, D, K3. Each name has to keep its kind, so the
  // integer 1 must not turn into the text "1".
  EXPECT_EQ(names.cell(0), Cell{int64_t{1}});
  EXPECT_EQ(names.cell(1), Cell{std::string("A")});
  EXPECT_EQ(names.cell(2), Cell{int64_t{2}});
  EXPECT_EQ(names.cell(3), Cell{std::string("D")});
  EXPECT_EQ(names.cell(4), Cell{int64_t{3}});

  // Categories alone keep the role column's storage.
  const auto categories_only =
      run_logged(t, calc_request({AnalysisOption::Elasticity}, false, true));
  EXPECT_EQ(categories_only.table("Эластичность_спроса_детально").column("Название").type(),
            ColumnType::Int64);
}

TEST(Elasticity, NothingQualifiesStoresNothing) {
  // Every item either has fewer than 5 rows or a single price.
  std::vector<Sale> sales;
  // Six rows are enough, but with one price there is nothing to fit a slope against.
  for (int i = 0; i < 6; ++i) sales.push_back({"P", "K", 3, 1 + i});
  // Four different prices would allow a fit, but the item is one row short.
  for (int i = 0; i < 4; ++i) sales.push_back({"Q", "L", 1.0 + i, 2});
  const auto run =
      run_logged(price_table(sales), calc_request({AnalysisOption::Elasticity}, true, false));
  EXPECT_FALSE(run.has("Эластичность_спроса_детально"));
  // The summary is left out along with the detail table, so a reader of the results has to check
  // for both.
  EXPECT_FALSE(run.has("Эластичность_спроса_сводка"));
  EXPECT_EQ(lines_from(run.log, "📊 Расчёт эластичности спроса..."),
            (std::vector<std::string>{"📊 Расчёт эластичности спроса..."}));
}

TEST(Elasticity, LeftOutInSumModeOrWithoutOption) {
  AnalysisRequest sum = calc_request({AnalysisOption::Elasticity});
  sum.mode = CalcMode::Sum;
  const AnalysisRequest off = calc_request({});
  // Each request differs from a working one in one respect, the mode or the option, and either is
  // enough to keep the step from logging its first line.
  for (const auto& request : {sum, off}) {
    const auto run = run_logged(price_table(mixed_sales()), request);
    EXPECT_FALSE(run.has("Эластичность_спроса_детально"));
    EXPECT_TRUE(lines_from(run.log, "📊 Расчёт эластичности спроса...").empty());
  }
}

TEST(Elasticity, EveryProductIsACandidate) {
  std::vector<Sale> sales;
  // Five rows per product is just enough. The smallest quantity is 30 - 4 * 3 = 18, so none of the
  // logarithms fails.
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 25; ++k)
      sales.push_back({"p" + std::to_string(k), "K", 1.0 + i, 30 - i * (1 + k % 3)});
  const auto run =
      run_logged(price_table(sales), calc_request({AnalysisOption::Elasticity}, true, false));
  // Unlike the correlation step, which stops after 20 products, this one has no such limit.
  EXPECT_EQ(run.table("Эластичность_спроса_детально").row_count(), 25u);
  EXPECT_EQ(lines_from(run.log, "📊 Расчёт эластичности спроса...").back(),
            "✅ Эластичность спроса рассчитана для 25 позиций");
}

}  // namespace
}  // namespace trelmor::analysis
