/*
 * Checks the per-product, per-category and second-category statistics tables and the top and
 * bottom rankings drawn from them. Most tests build a small Table, name the role of each column in
 * an AnalysisRequest, pass both through run_logged, and then read stored tables, the log and the
 * outcome from the returned run. Tests of the variation bands and of refused key names call
 * product_statistics and category_statistics directly. Expected figures are worked out by hand
 * from the input rows or with sample_std_of, so changing a fixture row means recalculating each
 * expectation that uses it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/analysis/group_statistics.h"
#include "tests/analysis/column_values.h"
#include "tests/analysis/run_helpers.h"

namespace trelmor::analysis {
namespace {

using test_support::numbers;
using test_support::run_logged;
using test_support::texts;
using Names = std::vector<std::string>;
using Texts = std::vector<std::optional<std::string>>;

// In an expected list this stands for a missing result, such as the deviation of a group with one
// row. NaN is unequal to itself, so such entries need a comparison that treats two missing values
// as equal.
const double NaN = std::nan("");

// Sample standard deviation written out, to check the tables against.
double sample_std_of(const std::vector<double>& v) {
  // For {7, 10, 13} the mean is 10 and the squares add up to 9 + 0 + 9 = 18; divided by n - 1 = 2
  // and rooted this gives 3. Pass at least two values: with one, the last step divides 0 by 0.
  double mean = 0;
  for (double x : v) mean += x / static_cast<double>(v.size());
  double squares = 0;
  for (double x : v) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / static_cast<double>(v.size() - 1));
}

// Seven sales over three products (one row without a product), two categories (one row
// without) and two regions; total 120.
Table shop() {
  Table t;
  // Rows line up by position across all the columns. Product "a" owns rows 2, 4 and 6 with sales
  // 7, 10 and 13, "b" owns rows 1 and 3 with 10 and 30, and "c" owns the last row with a sale of
  // 0. The row without a product holds 50, the largest sale, so leaving it out of the total would
  // visibly change the shares.
  t.set_column("Товар",
               Column::texts(Texts{{"b"}, {"a"}, {"b"}, {"a"}, std::nullopt, {"a"}, {"c"}}));
  t.set_column("Категория",
               Column::texts(Texts{{"K1"}, {"K2"}, {"K1"}, {"K1"}, {"K2"}, {"K2"}, std::nullopt}));
  t.set_column("Регион", Column::texts(Texts{{"N"}, {"S"}, {"N"}, {"S"}, {"S"}, {"N"}, {"N"}}));
  t.set_column("Сумма", Column::float64s({10, 7, 30, 10, 50, 13, 0}));
  // The last row costs 5 against a sale of 0, which gives "c" a negative profit and a margin whose
  // divisor is zero.
  t.set_column("Себест", Column::float64s({4, 1, 10, 2, 0, 3, 5}));
  return t;
}

// Leaves the date, price and quantity roles unset, which is why the expected log of the full run
// ends with notes on skipped steps. The region serves as the second category, so its statistics
// land in "Метрики_по_категории_2".
AnalysisRequest shop_request() {
  AnalysisRequest r;
  r.roles.sales_or_price = "Сумма";
  r.roles.product = "Товар";
  r.roles.category = "Категория";
  r.roles.second_category = "Регион";
  r.roles.cost = "Себест";
  return r;
}

// Products with the given sales, one row per entry; "Сумма" is the sales column.
Table product_sales(const Texts& products, const std::vector<double>& sales) {
  Table t;
  t.set_column("Товар", Column::texts(products));
  t.set_column("Сумма", Column::float64s(sales));
  return t;
}

// Names no cost column, so runs with this request get no profit or margin columns unless a test
// adds that role.
AnalysisRequest products_request() {
  AnalysisRequest r;
  r.roles.sales_or_price = "Сумма";
  r.roles.product = "Товар";
  return r;
}

// Walks one run from end to end: the three statistics tables, the copies in the outcome, the log
// and the list of stored names. The column orders differ on purpose: only products have a median
// and a mean margin, categories put the count before the deviation, and the second category has no
// variation columns.
TEST(GroupStatistics, FullRunBuildsThreeTablesInTheirOwnColumnOrders) {
  const auto run = run_logged(shop(), shop_request());
  ASSERT_TRUE(run.outcome().completed) << run.outcome().failure;

  const Table& prod = run.table("Метрики_по_продуктам");
  EXPECT_EQ(prod.name_texts(),
            (Names{"Товар", "Суммарные_Продажи", "Средние_Продажи", "Медиана", "StdDev",
                   "Количество_транзакций", "Суммарная_Прибыль", "Средняя_Маржа", "Доля_%",
                   "Коэф_вариации_%", "Стабильность"}));
  // Groups come out sorted by key although "b" is first in the input, so every list below reads in
  // the order a, b, c. The row without a product forms no group.
  EXPECT_EQ(texts(prod, "Товар"), (Names{"a", "b", "c"}));
  EXPECT_NUMBERS(numbers(prod, "Суммарные_Продажи"), {30, 40, 0});
  EXPECT_NUMBERS(numbers(prod, "Средние_Продажи"), {10, 20, 0});
  EXPECT_NUMBERS(numbers(prod, "Медиана"), {10, 20, 0});
  EXPECT_NUMBERS(numbers(prod, "StdDev"), {3, std::sqrt(200.0), NaN});
  EXPECT_EQ(prod.column("Количество_транзакций").type(), ColumnType::Int64);
  EXPECT_NUMBERS(numbers(prod, "Количество_транзакций"), {3, 2, 1});
  // Profit is sale minus cost, summed per product: "a" gets 6 + 8 + 10 = 24, "b" gets 6 + 20 = 26
  // and "c" gets 0 - 5 = -5.
  EXPECT_NUMBERS(numbers(prod, "Суммарная_Прибыль"), {24, 26, -5});
  // The margin is the mean of the row margins, not total profit over total sales: for "a" it is
  // about 80.88, while 24 / 30 would give 80. The row with a zero sale counts as margin 0 instead
  // of dividing by zero.
  EXPECT_NUMBERS(numbers(prod, "Средняя_Маржа"),
                 {(6.0 / 7 * 100 + 80 + 10.0 / 13 * 100) / 3, (60 + 20.0 / 30 * 100) / 2, 0});
  // The divisor is the total of all rows, 120, including the 50 sold without a product. The shares
  // therefore add up to about 58.3, not 100.
  EXPECT_NUMBERS(numbers(prod, "Доля_%"), {25, 40.0 / 120 * 100, 0});
  // A single row with mean 0 has no deviation but a coefficient of 0.
  EXPECT_NUMBERS(numbers(prod, "Коэф_вариации_%"), {30, std::sqrt(200.0) / 20 * 100, 0});
  // The bands follow the coefficients above: 30 still falls in "Высокая", about 70.7 is "Низкая",
  // and 0 is "Высокая".
  EXPECT_EQ(texts(prod, "Стабильность"), (Names{"Высокая", "Низкая", "Высокая"}));

  const Table& cat = run.table("Метрики_по_категориям");
  EXPECT_EQ(cat.name_texts(),
            (Names{"Категория", "Суммарные_Продажи", "Средние_Продажи", "Количество_транзакций",
                   "StdDev", "Суммарная_Прибыль", "Доля_%", "Коэф_вариации_%", "Стабильность"}));
  // The row without a category is dropped, but its sale is 0, so these two shares do add up to
  // 100.
  EXPECT_EQ(texts(cat, "Категория"), (Names{"K1", "K2"}));
  EXPECT_NUMBERS(numbers(cat, "Суммарные_Продажи"), {50, 70});
  EXPECT_NUMBERS(numbers(cat, "Средние_Продажи"), {50.0 / 3, 70.0 / 3});
  EXPECT_EQ(cat.column("Количество_транзакций").type(), ColumnType::Int64);
  EXPECT_NUMBERS(numbers(cat, "Количество_транзакций"), {3, 3});
  const double k1_std = sample_std_of({10, 30, 10}), k2_std = sample_std_of({7, 50, 13});
  EXPECT_NUMBERS(numbers(cat, "StdDev"), {k1_std, k2_std});
  EXPECT_NUMBERS(numbers(cat, "Суммарная_Прибыль"), {34, 66});
  EXPECT_NUMBERS(numbers(cat, "Доля_%"), {50.0 / 120 * 100, 70.0 / 120 * 100});
  EXPECT_NUMBERS(numbers(cat, "Коэф_вариации_%"),
                 {k1_std / (50.0 / 3) * 100, k2_std / (70.0 / 3) * 100});
  // K1 has a deviation of about 11.5 on a mean of 16.7, roughly 69%, and K2 about 23.3 on 23.3,
  // just under 100%. Both lie above 60.
  EXPECT_EQ(texts(cat, "Стабильность"), (Names{"Низкая", "Низкая"}));

  const Table& region = run.table("Метрики_по_категории_2");
  EXPECT_EQ(region.name_texts(),
            (Names{"Регион", "Суммарные_Продажи", "Средние_Продажи", "Количество_транзакций",
                   "StdDev", "Суммарная_Прибыль", "Доля_%"}));
  EXPECT_EQ(texts(region, "Регион"), (Names{"N", "S"}));
  EXPECT_NUMBERS(numbers(region, "Суммарные_Продажи"), {53, 67});
  EXPECT_NUMBERS(numbers(region, "StdDev"),
                 {sample_std_of({10, 30, 13, 0}), sample_std_of({7, 10, 50})});
  EXPECT_NUMBERS(numbers(region, "Суммарная_Прибыль"), {6 + 20 + 10 - 5, 6 + 8 + 50});

  // The run hands on the very tables it stored.
  EXPECT_EQ(run.outcome().statistics.prod_stats.name_texts(), prod.name_texts());
  // Two rows stand for K1 and K2; the other two tables are compared by their column names.
  EXPECT_EQ(run.outcome().statistics.cat_stats.row_count(), 2u);
  EXPECT_EQ(run.outcome().statistics.cat2_stats.name_texts(), region.name_texts());

  // Compares the whole log, so an added, dropped, reordered or reworded message fails here. The
  // total is printed with two decimals.
  EXPECT_EQ(
      run.log,
      (Names{"🚀 Запуск расширенного анализа...", "📊 Использована колонка суммы: Сумма",
             "💰 Общий объём продаж: 120.00", "💵 Рассчитана прибыль и маржа",
             "📈 Рассчитан коэффициент вариации по продуктам", "📊 Рассчитана статистика по 'Регион'",
             "✅ ABC-XYZ анализ по товарам выполнен", "✅ ABC-XYZ анализ по категориям выполнен",
             "ℹ Колонка 'Дата' не выбрана — пропущено: «Динамика по времени», «Месячный анализ "
             "сезонности», «Прогноз продаж на 30 дней вперед»",
             "ℹ Колонки цены и количества не выбраны (режим «Есть колонка Сумма») — пропущено: "
             "«Эластичность спроса», «Корреляция цена-колво»",
             "✅ Анализ завершён! Все данные готовы для экспорта."}));
  // The order of the names is checked too: statistics come first, then the overall figures, the
  // rankings and the ABC-XYZ tables. A step moved within the run changes this list.
  EXPECT_EQ(
      run.outcome().storage.names(),
      (Names{"Метрики_по_продуктам", "Метрики_по_категориям", "Метрики_по_категории_2",
             "Общие_показатели", "TOP_5_Продукты_Продажи", "BOTTOM_5_Продукты_Продажи",
             "TOP_5_Продукты_Прибыль", "TOP_5_Категории_Продажи", "TOP_5_Категории_Прибыль",
             "ABC_XYZ_Продукты_Детально", "ABC_XYZ_Продукты_Статистика", "ABC_XYZ_Категории"}));
}

// Puts one product on each side of the limits 30 and 60, with edge cases for the mean and the row
// count. Every case is checked three ways: in the product table, in the category table and through
// stability_band itself.
TEST(GroupStatistics, VariationBandsAtAndAroundTheirThresholds) {
  struct Case {
    std::string product;
    std::vector<double> sales;
    double percent;  // NaN: missing
    std::string band;
  };
  // The deviation is 6.1 on a mean of 10, so the coefficient is about 61. It is computed rather
  // than written as 61 because 3.9 and 16.1 have no exact binary form.
  const double above_60 = sample_std_of({3.9, 10, 16.1}) / 10 * 100;
  // Both limits belong to the steadier band: 30 is "Высокая" and 60 is "Средняя". A mean of 0
  // gives 0 instead of a division by zero, and a negative mean gives a negative percentage, 3 /
  // -10 = -30, which counts as "Высокая". One nonzero row has no deviation, so its coefficient is
  // missing and its band is "Низкая", whereas one zero row gets 0.
  const std::vector<Case> cases = {
      {"at_30", {7, 10, 13}, 30, "Высокая"},
      {"at_60", {4, 10, 16}, 60, "Средняя"},
      {"above_60", {3.9, 10, 16.1}, above_60, "Низкая"},
      {"between", {5.5, 10, 14.5}, 45, "Средняя"},
      {"mean_zero", {-2, 2}, 0, "Высокая"},
      {"negative", {-7, -10, -13}, -30, "Высокая"},
      {"single", {5}, NaN, "Низкая"},
      {"single_zero", {0}, 0, "Высокая"},
  };
  // Guards the case itself: if its numbers were edited to fall near 60, it would no longer test
  // the upper band.
  ASSERT_GT(above_60, 60.5);
  Texts keys;
  std::vector<double> sales;
  for (const auto& c : cases)
    for (double s : c.sales) {
      keys.emplace_back(c.product);
      sales.push_back(s);
    }
  Table df;
  df.set_column("Товар", Column::texts(keys));
  // The direct calls below pass no name for the sales column, so it has to be called "Продажи"
  // here, unlike "Сумма" in the runs, which is named through a role.
  df.set_column("Продажи", Column::float64s(sales));
  const StatisticsColumns options{false, false, true, 0};
  for (const Table& stats :
       {product_statistics(df, "Товар", options), category_statistics(df, "Товар", options)}) {
    const auto names = texts(stats, "Товар");
    const auto percent = numbers(stats, "Коэф_вариации_%");
    const auto band = texts(stats, "Стабильность");
    for (const auto& c : cases) {
      // Rows are looked up by name because the table's key order differs from the order of the
      // cases. A name that is not found yields names.size(), which the assertion below stops
      // before it is used as an index.
      const size_t row =
          static_cast<size_t>(std::find(names.begin(), names.end(), c.product) - names.begin());
      ASSERT_LT(row, names.size()) << c.product;
      // A plain equality would fail for "single", whose expected and actual coefficients are both
      // missing.
      EXPECT_TRUE(test_support::same_number(percent[row], c.percent))
          << c.product << ": " << percent[row];
      EXPECT_EQ(band[row], c.band) << c.product;
      EXPECT_EQ(stability_band(c.percent), c.band) << c.product;
    }
  }
}

TEST(GroupStatistics, SharesOfZeroAndNegativeTotals) {
  struct Case {
    const char* name;
    std::vector<double> sales;  // products a and b
    std::vector<double> shares;
  };
  // With a total of 0 each share is set to 0. With a total of 10 - 30 = -20 the usual division
  // stays in force: 10 / -20 is -50% and -30 / -20 is 150%, so the signs flip but the sum is still
  // 100.
  const Case cases[] = {
      {"zero total", {5, -5}, {0, 0}},
      {"negative total", {10, -30}, {-50, 150}},
  };
  for (const auto& c : cases) {
    const auto run = run_logged(product_sales({{"a"}, {"b"}}, c.sales), products_request());
    EXPECT_NUMBERS(numbers(run.table("Метрики_по_продуктам"), "Доля_%"),
                   std::vector<double>(c.shares));
  }
}

// With no product key at all the table is still stored with its full set of columns, but the
// product rankings and ABC-XYZ tables are left out. The category branch must go on regardless.
TEST(GroupStatistics, AllMissingProductsStoreAnEmptyTableAndNothingAfterIt) {
  Table df = product_sales({std::nullopt, std::nullopt}, {10, 20});
  df.set_column("Категория", Column::texts(Texts{{"K"}, {"K"}}));
  AnalysisRequest r = products_request();
  r.roles.category = "Категория";
  const auto run = run_logged(df, r);

  const Table& prod = run.table("Метрики_по_продуктам");
  EXPECT_EQ(prod.row_count(), 0u);
  EXPECT_EQ(prod.name_texts(),
            (Names{"Товар", "Суммарные_Продажи", "Средние_Продажи", "Медиана", "StdDev",
                   "Количество_транзакций", "Доля_%", "Коэф_вариации_%", "Стабильность"}));
  for (const char* name : {"TOP_5_Продукты_Продажи", "BOTTOM_5_Продукты_Продажи",
                           "ABC_XYZ_Продукты_Детально", "ABC_XYZ_Продукты_Статистика"})
    EXPECT_FALSE(run.has(name)) << name;
  EXPECT_TRUE(run.has("TOP_5_Категории_Продажи"));
  EXPECT_TRUE(run.has("ABC_XYZ_Категории"));
  // The ABC-XYZ success message for products contains this phrase, so it must not be logged when
  // that step had nothing to work on.
  for (const auto& line : run.log) EXPECT_EQ(line.find("по товарам"), std::string::npos) << line;
}

TEST(GroupStatistics, KeyColumnKeepsItsTypeAndMissingRolesAreLogged) {
  Table df;
  // Sorted as numbers, 4 comes before 30; sorted as text, "30" would come first. The key order
  // below thus shows that the codes were not turned into text. The two rows with code 30 add up to
  // 1 + 3 = 4.
  df.set_column("Код", Column::int64s({30, 4, 30}));
  df.set_column("Сумма", Column::float64s({1, 2, 3}));
  AnalysisRequest r;
  r.roles.sales_or_price = "Сумма";
  r.roles.second_category = "Код";
  const auto run = run_logged(df, r);

  const Table& codes = run.table("Метрики_по_категории_2");
  EXPECT_EQ(codes.column("Код").type(), ColumnType::Int64);
  EXPECT_NUMBERS(numbers(codes, "Код"), {4, 30});
  EXPECT_NUMBERS(numbers(codes, "Суммарные_Продажи"), {2, 4});
  EXPECT_FALSE(codes.has_column("Коэф_вариации_%")) << "second categories get no variation columns";
  EXPECT_EQ(
      run.log,
      (Names{"🚀 Запуск расширенного анализа...", "📊 Использована колонка суммы: Сумма",
             "💰 Общий объём продаж: 6.00",
             "ℹ Колонка 'Себестоимость' не выбрана — пропущено: «Расчёт прибыли и "
             "маржи», «TOP-5 по прибыли», «TOP-5 по марже»",
             "ℹ Колонка 'Продукт' не выбрана — анализ по продуктам пропущен",
             "ℹ Колонка 'Категория' не выбрана — анализ по категориям пропущен",
             "📊 Рассчитана статистика по 'Код'",
             "ℹ Колонка 'Дата' не выбрана — пропущено: «Динамика по времени», «Месячный анализ "
             "сезонности», «Прогноз продаж на 30 дней вперед»",
             "ℹ Колонки цены и количества не выбраны (режим «Есть колонка Сумма») — пропущено: "
             "«Эластичность спроса», «Корреляция цена-колво»",
             "✅ Анализ завершён! Все данные готовы для экспорта."}));
  // A role that was not chosen leaves its table in the outcome empty, and the run still completes.
  EXPECT_TRUE(run.outcome().statistics.prod_stats.empty());
  EXPECT_TRUE(run.outcome().statistics.cat_stats.empty());
}

// The key column keeps its own name in the result, so a key called like a computed column would
// appear twice. The clash is judged against the columns of the table being built, not against one
// common list.
TEST(GroupStatistics, KeyNamedLikeOneOfItsTablesColumnsIsRefused) {
  Table df;
  df.set_column("Медиана", Column::texts(Texts{{"x"}}));
  df.set_column("Продажи", Column::float64s({1}));
  const StatisticsColumns plain{};
  EXPECT_THROW(product_statistics(df, "Медиана", plain), TableError);
  // Category tables have no median column, so the name is free there.
  EXPECT_EQ(category_statistics(df, "Медиана", plain).name_texts(),
            (Names{"Медиана", "Суммарные_Продажи", "Средние_Продажи", "Количество_транзакций",
                   "StdDev"}));

  Table shop_df = product_sales({{"a"}}, {1});
  shop_df.set_column("StdDev", Column::texts(Texts{{"x"}}));
  AnalysisRequest r = products_request();
  r.roles.product = "StdDev";
  const auto run = run_logged(shop_df, r);
  // Within a run the same clash ends as a failed outcome that names the column, and no product
  // table is stored.
  EXPECT_FALSE(run.outcome().completed);
  EXPECT_NE(run.outcome().failure.find("StdDev"), std::string::npos) << run.outcome().failure;
  EXPECT_FALSE(run.has("Метрики_по_продуктам"));
}

TEST(Rankings, ThreeProductsFillTopAndBottomInOppositeOrders) {
  // Totals are a 5 + 5 = 10, b 20 and c 30, 60 in all. With fewer than five products both rankings
  // hold all of them.
  const auto run =
      run_logged(product_sales({{"b"}, {"a"}, {"c"}, {"a"}}, {20, 5, 30, 5}), products_request());
  const Table& top = run.table("TOP_5_Продукты_Продажи");
  const Table& bottom = run.table("BOTTOM_5_Продукты_Продажи");
  const Names columns = {"Товар", "Суммарные_Продажи", "Доля_%", "Коэф_вариации_%"};
  EXPECT_EQ(top.name_texts(), columns);
  EXPECT_EQ(bottom.name_texts(), columns);
  EXPECT_EQ(texts(top, "Товар"), (Names{"c", "b", "a"}));
  EXPECT_NUMBERS(numbers(top, "Суммарные_Продажи"), {30, 20, 10});
  EXPECT_NUMBERS(numbers(top, "Доля_%"), {50, 20.0 / 60 * 100, 10.0 / 60 * 100});
  // "c" and "b" have one nonzero row each, so their coefficient is missing; the two equal rows of
  // "a" give a deviation of 0. A missing coefficient does not remove a product from the ranking.
  EXPECT_NUMBERS(numbers(top, "Коэф_вариации_%"), {NaN, NaN, 0});
  EXPECT_EQ(texts(bottom, "Товар"), (Names{"a", "b", "c"}));
}

// Products "a" and "d" tie at 10 for the last place. The rows come in reverse key order, so taking
// the first one met would pick "d". The bottom list also puts "a" before "d", so it is not simply
// the top order reversed.
TEST(Rankings, EqualTotalsAtTheFifthPlaceTakeTheSmallerKey) {
  // Totals: a 10, b 60, c 50, d 10, e 40, f 30.
  Table df = product_sales({{"f"}, {"e"}, {"d"}, {"c"}, {"b"}, {"a"}}, {30, 40, 10, 50, 60, 10});
  df.set_column("Категория", Column::texts(Texts{{"f"}, {"e"}, {"d"}, {"c"}, {"b"}, {"a"}}));
  AnalysisRequest r = products_request();
  r.roles.category = "Категория";
  const auto run = run_logged(df, r);
  EXPECT_EQ(texts(run.table("TOP_5_Продукты_Продажи"), "Товар"), (Names{"b", "c", "e", "f", "a"}));
  EXPECT_EQ(texts(run.table("BOTTOM_5_Продукты_Продажи"), "Товар"),
            (Names{"a", "d", "f", "e", "c"}));
  EXPECT_EQ(texts(run.table("TOP_5_Категории_Продажи"), "Категория"),
            (Names{"b", "c", "e", "f", "a"}));
}

TEST(Rankings, OptionsDecideTablesAndColumns) {
  struct Case {
    const char* name;
    bool finance, top_bot_profit, share, var_coeff;
    Names product_sales_columns;  // empty: option top_bot_sales off
    bool profit_rankings;
  };
  // Profit rankings need both finance and top_bot_profit. The third case switches off only the
  // first of these and the fourth only the second, and neither yields the rankings.
  const std::vector<Case> cases = {
      {"all on",
       true,
       true,
       true,
       true,
       {"Товар", "Суммарные_Продажи", "Доля_%", "Коэф_вариации_%"},
       true},
      {"share off",
       true,
       true,
       false,
       true,
       {"Товар", "Суммарные_Продажи", "Коэф_вариации_%"},
       true},
      {"variation off", false, true, true, false, {"Товар", "Суммарные_Продажи", "Доля_%"}, false},
      {"profit rankings off", true, false, false, false, {"Товар", "Суммарные_Продажи"}, false},
  };
  Table df = product_sales({{"p"}, {"q"}, {"p"}}, {10, 20, 30});
  df.set_column("Категория", Column::texts(Texts{{"x"}, {"x"}, {"y"}}));
  df.set_column("Себест", Column::float64s({1, 15, 2}));
  for (const auto& c : cases) {
    AnalysisRequest r = products_request();
    r.roles.category = "Категория";
    r.roles.cost = "Себест";
    r.options.set(AnalysisOption::Finance, c.finance);
    r.options.set(AnalysisOption::TopBottomProfit, c.top_bot_profit);
    r.options.set(AnalysisOption::Share, c.share);
    r.options.set(AnalysisOption::VariationCoefficient, c.var_coeff);
    const auto run = run_logged(df, r);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.table("TOP_5_Продукты_Продажи").name_texts(), c.product_sales_columns);
    // Category rankings follow the same share and variation options as product rankings, so only
    // the key column's name differs.
    Names category_columns = c.product_sales_columns;
    category_columns[0] = "Категория";
    EXPECT_EQ(run.table("TOP_5_Категории_Продажи").name_texts(), category_columns);
    EXPECT_EQ(run.table("Метрики_по_продуктам").has_column("Суммарная_Прибыль"), c.finance);
    EXPECT_EQ(run.has("TOP_5_Продукты_Прибыль"), c.profit_rankings);
    EXPECT_EQ(run.has("TOP_5_Категории_Прибыль"), c.profit_rankings);
    const bool logged = std::find(run.log.begin(), run.log.end(),
                                  "📈 Рассчитан коэффициент вариации по продуктам") != run.log.end();
    // The message about the coefficient must follow the option, not just the column.
    EXPECT_EQ(logged, c.var_coeff);
    if (!c.profit_rankings) continue;
    // Profits: p 10 - 1 + 30 - 2 = 37, q 20 - 15 = 5; categories x 14, y 28.
    const Table& products = run.table("TOP_5_Продукты_Прибыль");
    EXPECT_EQ(products.name_texts(), (Names{"Товар", "Суммарная_Прибыль", "Средняя_Маржа"}));
    EXPECT_EQ(texts(products, "Товар"), (Names{"p", "q"}));
    EXPECT_NUMBERS(numbers(products, "Суммарная_Прибыль"), {37, 5});
    // For "p" the row margins are 9 / 10 = 90% and 28 / 30, about 93.3%, with a mean near 91.7;
    // for "q" it is 5 / 20 = 25%.
    EXPECT_NUMBERS(numbers(products, "Средняя_Маржа"), {(90 + 28.0 / 30 * 100) / 2, 25});
    const Table& categories = run.table("TOP_5_Категории_Прибыль");
    EXPECT_EQ(categories.name_texts(), (Names{"Категория", "Суммарная_Прибыль"}));
    EXPECT_EQ(texts(categories, "Категория"), (Names{"y", "x"}));
  }

  // The table still holds category and cost columns, but this request gives them no role.
  AnalysisRequest no_sales = products_request();
  no_sales.options.set(AnalysisOption::TopBottomSales, false);
  const auto run = run_logged(df, no_sales);
  EXPECT_FALSE(run.has("TOP_5_Продукты_Продажи"));
  EXPECT_FALSE(run.has("BOTTOM_5_Продукты_Продажи"));
}

}  // namespace
}  // namespace trelmor::analysis
