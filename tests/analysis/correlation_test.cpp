/*
 * Checks the price-quantity correlation step by running small sales tables through run_logged and
 * reading back the stored table and the log. The tests fix which groups earn a row (at least 6
 * rows, with spread in both price and quantity), the order of rows and columns, and what happens
 * when no row is made. price_table turns a list of sales into the input and calc_request names its
 * columns as roles, so the two must agree on the column names. correlation_strength, which words
 * the coefficient, is tested directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/analysis/price_labels.h"
#include "tests/analysis/step_request.h"

namespace trelmor::analysis {
namespace {

using test_support::lines_from;
using test_support::numbers_of;
using test_support::request_with_options;
using test_support::run_logged;
using test_support::texts_of;

// The first line the step logs. lines_from gets it to pick out the step's part of the log, and an
// empty result shows that the step did not start.
constexpr const char* kStart = "🔗 Анализ корреляции цена-количество...";

// One input row. A product of nullopt becomes a missing cell, which the step meets as rows without
// a product.
struct Sale {
  std::optional<std::string> product;
  std::string category;
  double price;
  double qty;
};

// Keeps the order of the list, which matters because the step takes products in order of first
// appearance.
Table price_table(const std::vector<Sale>& sales) {
  std::vector<std::optional<std::string>> products, categories;
  std::vector<double> prices, qty;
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
  t.set_column("Кол", Column::float64s(std::move(qty)));
  return t;
}

// Calc mode is required, since the step is left out in sum mode. Turning a flag off leaves that
// role unset, so the step makes no rows for that level; with both off only the whole-table row can
// remain.
AnalysisRequest calc_request(bool products = true, bool categories = true) {
  AnalysisRequest r = request_with_options({AnalysisOption::Correlation}, CalcMode::Calc);
  r.roles.sales_or_price = "Цена";
  r.roles.quantity = "Кол";
  if (products) r.roles.product = "Товар";
  if (categories) r.roles.category = "Группа";
  return r;
}

// Each bound belongs to the band above it: -0.7 is moderate while -0.7000001 is strong, and 0.3 is
// already moderate. Zero counts as positive, but -1e-12 is still worded as negative.
TEST(CorrelationStrength, BandsAreClosedBelow) {
  const struct {
    double r;
    const char* full;
    const char* short_form;
  } cases[] = {
      {-1.0, "Сильная отрицательная", "Сильная отриц."},
      {-0.7000001, "Сильная отрицательная", "Сильная отриц."},
      {-0.7, "Умеренная отрицательная", "Умеренная отриц."},
      {-0.3, "Слабая отрицательная", "Слабая отриц."},
      {-1e-12, "Слабая отрицательная", "Слабая отриц."},
      {0.0, "Слабая положительная", "Слабая полож."},
      {0.3, "Умеренная положительная", "Умеренная полож."},
      {0.6999999, "Умеренная положительная", "Умеренная полож."},
      {0.7, "Сильная положительная", "Сильная полож."},
      {1.0, "Сильная положительная", "Сильная полож."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(correlation_strength(c.r, false), c.full) << c.r;
    EXPECT_EQ(correlation_strength(c.r, true), c.short_form) << c.r;
  }
}

// The rows of the elasticity fixture: products D, A, (missing), B, C with 5, 5, 5, 4 and 6
// rows (C at one price), categories K3 (5 rows), K1 and K2 (10 rows each).
std::vector<Sale> mixed_sales() {
  // With 6 rows needed, A, D, the rows without a product and K3 fall one short, B has only 4, and
  // C has 6 rows but a single price. That leaves the whole table, K1 and K2.
  return {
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
}

TEST(Correlation, OverallThenQualifyingItems) {
  const auto run = run_logged(price_table(mixed_sales()), calc_request());
  const Table& t = run.table("Корреляция_цена_количество");
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"Уровень", "Корреляция", "p_value",
                                                      "Интерпретация", "Название"}))
      << "the whole-table row names no item, so the name column comes last";
  EXPECT_EQ(texts_of(t.column("Уровень")),
            (std::vector<std::string>{"Общий", "Категория", "Категория"}));
  EXPECT_EQ(texts_of(t.column("Название")), (std::vector<std::string>{"<missing>", "K1", "K2"}));
  // scipy.stats.pearsonr over the same rows.
  const auto r = numbers_of(t.column("Корреляция"));
  // The p-values get a looser tolerance than the coefficients, 1e-12 against 1e-14.
  const auto p = numbers_of(t.column("p_value"));
  EXPECT_NEAR(r[0], -0.4753338698980558, 1e-14);
  EXPECT_NEAR(p[0], 0.016333628206244975, 1e-12);
  EXPECT_NEAR(r[1], -0.8502609734332883, 1e-14);
  EXPECT_NEAR(p[1], 0.0018283849035259014, 1e-12);
  EXPECT_NEAR(r[2], -0.21139451861119773, 1e-14);
  EXPECT_NEAR(p[2], 0.5576910174970409, 1e-12);
  // The whole-table row uses the full wording and the item rows the short one: -0.475 is moderate,
  // -0.850 strong and -0.211 weak.
  EXPECT_EQ(
      texts_of(t.column("Интерпретация")),
      (std::vector<std::string>{"Умеренная отрицательная", "Сильная отриц.", "Слабая отриц."}));
  // The count takes in the whole-table row: 1 + 2 categories = 3.
  EXPECT_EQ(lines_from(run.log, kStart),
            (std::vector<std::string>{kStart, "✅ Корреляция рассчитана для 3 позиций"}));
}

TEST(Correlation, WithoutAWholeTableRowTheNameFollowsTheLevel) {
  // An infinite price leaves the whole table without a finite spread; X has 6 rows.
  std::vector<Sale> sales = {{"X", "K", 1, 6}, {"X", "K", 2, 5}, {"X", "K", 3, 4},
                             {"X", "K", 4, 4}, {"X", "K", 5, 2}, {"X", "K", 6, 1}};
  sales.push_back({"Y", "L", std::numeric_limits<double>::infinity(), 1});
  // Categories stay off because K holds the same six rows as X and would add a second row. Y has
  // one row, too few for a row of its own.
  const auto run = run_logged(price_table(sales), calc_request(true, false));
  const Table& t = run.table("Корреляция_цена_количество");
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"Уровень", "Название", "Корреляция",
                                                      "p_value", "Интерпретация"}));
  EXPECT_EQ(texts_of(t.column("Название")), (std::vector<std::string>{"X"}));
  EXPECT_NEAR(t.column("Корреляция").number_at(0), -0.9760877279974645, 1e-14);
  EXPECT_NEAR(t.column("p_value").number_at(0), 0.0008508586487490075, 1e-13);
  EXPECT_EQ(t.column("Интерпретация").text_at(0), "Сильная отриц.");
}

TEST(Correlation, WholeTableAloneHasNoNameColumn) {
  const auto run = run_logged(price_table(mixed_sales()), calc_request(false, false));
  const Table& t = run.table("Корреляция_цена_количество");
  // With no item rows the name column is left out altogether instead of being filled with missing
  // cells.
  EXPECT_EQ(t.name_texts(),
            (std::vector<std::string>{"Уровень", "Корреляция", "p_value", "Интерпретация"}));
  EXPECT_EQ(t.row_count(), 1u);
}

TEST(Correlation, OnlyTheFirstTwentyProductsInOrderOfAppearance) {
  // 25 products p24, p23, ... p0 appear in that order, and the rows without a product come
  // third, taking one of the 20 places. A quantity of 0 does not keep an item out.
  std::vector<Sale> sales;
  // The first pass over k fixes the order of appearance; the later passes only bring each product
  // to 6 rows.
  for (int i = 0; i < 6; ++i) {
    for (int k = 24; k >= 0; --k) {
      // Quantity falls evenly as price rises, by 1 to 3 a step, and stays at 5 or more (20 - 5 *
      // 3), apart from the single 0 given to p24.
      sales.push_back({"p" + std::to_string(k), "K", 1.0 + i,
                       (i == 2 && k == 24) ? 0.0 : 20.0 - i * (1 + k % 3)});
      if (k == 23) sales.push_back({std::nullopt, "K", 1.0 + i, 3.0 + i % 2});
    }
  }
  const auto run = run_logged(price_table(sales), calc_request(true, false));
  const Table& t = run.table("Корреляция_цена_количество");
  // This is the empty name of the whole-table row. The rows without a product use up a place among
  // the 20 but give no row, although they are 6 and vary in both columns.
  std::vector<std::string> expected = {"<missing>"};
  for (int k = 24; k >= 6; --k) expected.push_back("p" + std::to_string(k));  // 19 products
  EXPECT_EQ(texts_of(t.column("Название")), expected);
  // One whole-table row and 19 products make 20; that it equals the limit is a coincidence of the
  // data.
  EXPECT_EQ(lines_from(run.log, kStart).back(), "✅ Корреляция рассчитана для 20 позиций");
}

TEST(Correlation, OneRowTooFewOrNoSpreadGivesNoRow) {
  // E: 5 rows; F: 6 rows at one quantity; G: 6 rows at one price. The whole table has
  // spread in both, so only its row is made.
  std::vector<Sale> sales;
  for (int i = 0; i < 6; ++i) {
    // Five rows is one below the minimum, though E varies in both price and quantity.
    if (i < 5) sales.push_back({"E", "K", 1.0 + i, 9.0 - i});
    sales.push_back({"F", "K", 1.0 + i, 4});
    sales.push_back({"G", "K", 2, 1.0 + i});
  }
  const auto run = run_logged(price_table(sales), calc_request(true, false));
  const Table& t = run.table("Корреляция_цена_количество");
  EXPECT_EQ(texts_of(t.column("Уровень")), (std::vector<std::string>{"Общий"}));
}

TEST(Correlation, EqualPricesEverywhereStoreNothing) {
  std::vector<Sale> sales;
  // The price is the same for the whole table, for P and for K, so the coefficient is undefined at
  // each level.
  for (int i = 0; i < 8; ++i) sales.push_back({"P", "K", 5, 1.0 + i});
  const auto run = run_logged(price_table(sales), calc_request());
  EXPECT_FALSE(run.has("Корреляция_цена_количество"));
  // The step starts and logs its first line, but with no rows it writes no count and stores no
  // table.
  EXPECT_EQ(lines_from(run.log, kStart), (std::vector<std::string>{kStart}));
}

TEST(Correlation, LeftOutInSumMode) {
  AnalysisRequest sum = calc_request();
  // Only the mode differs from a request that gives three rows on this data, so the mode alone
  // explains the absence.
  sum.mode = CalcMode::Sum;
  const auto run = run_logged(price_table(mixed_sales()), sum);
  EXPECT_FALSE(run.has("Корреляция_цена_количество"));
  // Here even the first line is absent, unlike a run that starts and finds nothing.
  EXPECT_TRUE(lines_from(run.log, kStart).empty());
}

}  // namespace
}  // namespace trelmor::analysis
