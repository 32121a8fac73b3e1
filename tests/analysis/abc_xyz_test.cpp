/*
 * Checks how products and categories are graded by revenue and by steadiness of sales, first
 * through the two threshold functions, then through classify_abc_xyz on small statistics tables,
 * then through whole runs. Shares are running sums of the totals, largest first, divided by a
 * total that is passed in separately; steadiness is StdDev divided by the mean. The whole runs
 * take their roles from shop_request, and the numbers expected from shop follow from its rows, so
 * a changed row there moves them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/analysis/abc_xyz.h"
#include "tests/analysis/column_values.h"
#include "tests/analysis/run_helpers.h"

namespace trelmor::analysis {
namespace {

using test_support::numbers;
using test_support::run_logged;
using test_support::texts;
using Names = std::vector<std::string>;
using Texts = std::vector<std::optional<std::string>>;

const double NaN = std::nan("");

// Each limit belongs to the better class: 0.8 is still A, and std::nextafter gives the very next
// double above it, which must be B. Negative values take the best class, while NaN, for which no
// <= holds, must end in Z.
TEST(AbcXyz, ClassBoundariesAreInclusive) {
  const double up = INFINITY;
  EXPECT_EQ(abc_class(0.8), 'A');
  EXPECT_EQ(abc_class(std::nextafter(0.8, up)), 'B');
  EXPECT_EQ(abc_class(0.95), 'B');
  EXPECT_EQ(abc_class(std::nextafter(0.95, up)), 'C');
  EXPECT_EQ(abc_class(-0.2), 'A');
  EXPECT_EQ(xyz_class(0.1), 'X');
  EXPECT_EQ(xyz_class(std::nextafter(0.1, up)), 'Y');
  EXPECT_EQ(xyz_class(0.25), 'Y');
  EXPECT_EQ(xyz_class(std::nextafter(0.25, up)), 'Z');
  EXPECT_EQ(xyz_class(-3), 'X');
  EXPECT_EQ(xyz_class(NaN), 'Z');
  EXPECT_EQ(abc_xyz_interpretation("BY"), "Второстепенные умеренные");
  EXPECT_EQ(abc_xyz_interpretation("CZ"), "Мелкие нестабильные");
}

// A statistics table with only the columns the classification reads.
Table stats_of(const Names& keys, const std::vector<double>& totals,
               const std::vector<double>& means, const std::vector<double>& std_devs) {
  Texts k(keys.begin(), keys.end());
  Table t;
  t.set_column("Товар", Column::texts(k));
  t.set_column("Суммарные_Продажи", Column::float64s(totals));
  t.set_column("Средние_Продажи", Column::float64s(means));
  t.set_column("StdDev", Column::float64s(std_devs));
  return t;
}

TEST(AbcXyz, ClassifiesTheSortedCopyRowByRow) {
  // order and the vectors after it list the rows as they come out, largest total first, not as
  // stats_of receives them.
  struct Case {
    const char* name;
    Table stats;
    double total;
    Names order;
    std::vector<double> cum_share, coeff_var;
    Names abc, xyz;
  };
  // In the first case b and d reach 50/100 and 80/100, a brings 0.95 and c 1.0. The variation is
  // 2.5/10 = 0.25 for b and 3/-4 = -0.75 for d, while c has a mean of 0 and gets 0, not NaN. In
  // the third case -15 takes the share from 1.0 back to 0.85, so c is B although it stands below a
  // C.
  const std::vector<Case> cases = {
      {"quarters 50/30/15/5",
       stats_of({"a", "b", "c", "d"}, {15, 50, 5, 30}, {10, 10, 0, -4}, {1, 2.5, NaN, 3}),
       100,
       {"b", "d", "a", "c"},
       {0.5, 0.8, 0.95, 1.0},
       {0.25, -0.75, 0.1, 0},
       {"A", "A", "B", "C"},
       {"Y", "X", "X", "X"}},
      {"one product with all revenue",
       stats_of({"a"}, {80}, {40}, {NaN}),
       80,
       {"a"},
       {1.0},
       {NaN},
       {"C"},
       {"Z"}},
      {"negative total falls back",
       stats_of({"a", "b", "c"}, {70, 30, -15}, {70, 15, -15}, {NaN, 3.9, NaN}),
       100,
       {"a", "b", "c"},
       {0.7, 1.0, 0.85},
       {NaN, 3.9 / 15, NaN},
       {"A", "C", "B"},
       {"Z", "Z", "Z"}},
      {"equal totals keep key order",
       stats_of({"a", "b", "c"}, {45, 10, 45}, {45, 10, 45}, {0, 0, 0}),
       100,
       {"a", "c", "b"},
       {0.45, 0.9, 1.0},
       {0, 0, 0},
       {"A", "B", "C"},
       {"X", "X", "X"}},
      {"revenue outside the products",
       stats_of({"a", "b"}, {50, 50}, {5, 5}, {1, 1}),
       125,
       {"a", "b"},
       {0.4, 0.8},
       {0.2, 0.2},
       {"A", "A"},
       {"Y", "Y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shares divide by c.total, not by the sum of the column: in the last case 50 and 100 of 125
    // give 0.4 and 0.8, so both products stay in A.
    const Table out = classify_abc_xyz(c.stats, c.total, true);
    EXPECT_EQ(out.name_texts(),
              (Names{"Товар", "Суммарные_Продажи", "Средние_Продажи", "StdDev", "CumShare", "ABC",
                     "Coeff_Var", "XYZ", "ABC_XYZ", "Интерпретация"}));
    EXPECT_EQ(texts(out, "Товар"), c.order);
    EXPECT_NUMBERS(numbers(out, "CumShare"), std::vector<double>(c.cum_share));
    // Some expected values are NaN, which is unequal to itself, so a plain comparison of the
    // vectors could not pass.
    EXPECT_NUMBERS(numbers(out, "Coeff_Var"), std::vector<double>(c.coeff_var));
    EXPECT_EQ(texts(out, "ABC"), c.abc);
    EXPECT_EQ(texts(out, "XYZ"), c.xyz);
    for (size_t i = 0; i < c.order.size(); ++i) {
      const std::string code = c.abc[i] + c.xyz[i];
      EXPECT_EQ(texts(out, "ABC_XYZ")[i], code);
      EXPECT_EQ(texts(out, "Интерпретация")[i], abc_xyz_interpretation(code));
    }
  }
  const Table plain = classify_abc_xyz(stats_of({"a"}, {1}, {1}, {0}), 1, false);
  EXPECT_FALSE(plain.has_column("Интерпретация"));
  EXPECT_EQ(abc_xyz_interpretation("AY"), "Ключевые умеренные");
  EXPECT_EQ(abc_xyz_interpretation("BX"), "Второстепенные стабильные");
}

// Products x 40, y 30, z 20, w 5 and a row without a product (5); categories P 25, Q 50, R 25.
Table shop() {
  Table t;
  t.set_column("Товар",
               Column::texts(Texts{{"x"}, {"x"}, {"y"}, {"z"}, {"z"}, {"w"}, {"w"}, std::nullopt}));
  t.set_column("Категория",
               Column::texts(Texts{{"P"}, {"Q"}, {"Q"}, {"R"}, {"R"}, {"R"}, {"R"}, {"P"}}));
  // Equal amounts within x, z and w give a deviation of 0 and so X; y has a single sale, hence no
  // deviation, and gets Z.
  t.set_column("Сумма", Column::float64s({20, 20, 30, 10, 10, 2.5, 2.5, 5}));
  return t;
}

AnalysisRequest shop_request() {
  AnalysisRequest r;
  r.roles.sales_or_price = "Сумма";
  r.roles.product = "Товар";
  r.roles.category = "Категория";
  return r;
}

TEST(AbcXyz, RunStoresDetailSummaryAndCategories) {
  const auto run = run_logged(shop(), shop_request());
  ASSERT_TRUE(run.outcome().completed) << run.outcome().failure;

  const Table& detail = run.table("ABC_XYZ_Продукты_Детально");
  // The expected names start from the run's own statistics table, so this check fixes just the six
  // added columns and their place at the end.
  Names columns = run.outcome().statistics.prod_stats.name_texts();
  for (const char* added : {"CumShare", "ABC", "Coeff_Var", "XYZ", "ABC_XYZ", "Интерпретация"})
    columns.push_back(added);
  EXPECT_EQ(detail.name_texts(), columns);
  EXPECT_EQ(texts(detail, "Товар"), (Names{"x", "y", "z", "w"}));
  // The row without a product counts in the total only: the last share stays below 1.
  EXPECT_NUMBERS(numbers(detail, "CumShare"), {0.4, 0.7, 0.9, 0.95});
  EXPECT_EQ(texts(detail, "ABC_XYZ"), (Names{"AX", "AZ", "BX", "BX"}));
  EXPECT_EQ(texts(detail, "Интерпретация"),
            (Names{"Ключевые стабильные", "Ключевые нестабильные", "Второстепенные стабильные",
                   "Второстепенные стабильные"}));
  EXPECT_EQ(texts(run.outcome().statistics.prod_stats, "Товар"), (Names{"w", "x", "y", "z"}))
      << "statistics stay unsorted";

  // One row per code that occurs: z and w share BX, so 2 products with 20 + 5 = 25. Shares are
  // percentages of the whole 100 and add up to 95, as the row without a product belongs to no
  // code.
  const Table& summary = run.table("ABC_XYZ_Продукты_Статистика");
  EXPECT_EQ(summary.name_texts(), (Names{"ABC_XYZ", "Кол_во_товаров", "Суммарные_Продажи",
                                         "Доля_в_выручке", "Интерпретация"}));
  EXPECT_EQ(texts(summary, "ABC_XYZ"), (Names{"AX", "AZ", "BX"}));
  EXPECT_NUMBERS(numbers(summary, "Кол_во_товаров"), {1, 1, 2});
  EXPECT_NUMBERS(numbers(summary, "Суммарные_Продажи"), {40, 30, 25});
  EXPECT_NUMBERS(numbers(summary, "Доля_в_выручке"), {40, 30, 25});
  EXPECT_EQ(texts(summary, "Интерпретация"),
            (Names{"Ключевые стабильные", "Ключевые нестабильные", "Второстепенные стабильные"}));

  // Categories: Q 50 first, then P and R with 25 each in key order; P stays "A".
  const Table& categories = run.table("ABC_XYZ_Категории");
  columns = run.outcome().statistics.cat_stats.name_texts();
  for (const char* added : {"CumShare", "ABC", "Coeff_Var", "XYZ", "ABC_XYZ"})
    columns.push_back(added);
  EXPECT_EQ(categories.name_texts(), columns);
  EXPECT_EQ(texts(categories, "Категория"), (Names{"Q", "P", "R"}));
  EXPECT_NUMBERS(numbers(categories, "CumShare"), {0.5, 0.75, 1.0});
  EXPECT_EQ(texts(categories, "ABC"), (Names{"A", "A", "C"}));
  // Sample deviations, divided by n - 1: Q has 20 and 30 around 25, P has 20 and 5 around 12.5, R
  // has two 10s and two 2.5s, each 3.75 away from 6.25.
  const double q_std = std::sqrt(2 * 5.0 * 5.0), p_std = std::sqrt(2 * 7.5 * 7.5),
               r_std = std::sqrt(4 * 3.75 * 3.75 / 3);
  EXPECT_NUMBERS(numbers(categories, "Coeff_Var"), {q_std / 25, p_std / 12.5, r_std / 6.25});
  EXPECT_FALSE(run.has("ABC_XYZ_Категории_Статистика"));
}

// The sales add up to 0 and to -5, and neither can serve as the divisor of the shares. The product
// statistics must still be stored, as they need no such division.
TEST(AbcXyz, TotalNotAboveZeroLogsWarningsAndStoresNothing) {
  for (const std::vector<double>& sales :
       {std::vector<double>{5, -5}, std::vector<double>{5, -10}}) {
    Table df;
    df.set_column("Товар", Column::texts(Texts{{"a"}, {"b"}}));
    df.set_column("Категория", Column::texts(Texts{{"a"}, {"b"}}));
    df.set_column("Сумма", Column::float64s(sales));
    const auto run = run_logged(df, shop_request());
    EXPECT_TRUE(run.has("Метрики_по_продуктам"));
    for (const char* name :
         {"ABC_XYZ_Продукты_Детально", "ABC_XYZ_Продукты_Статистика", "ABC_XYZ_Категории"})
      EXPECT_FALSE(run.has(name)) << name;
    const auto products = std::find(run.log.begin(), run.log.end(),
                                    "⚠ Не удалось выполнить ABC-XYZ анализ: общие продажи равны 0");
    // These two checks have to stop the test: the line after them reads the entry following the
    // found one, which must be the category warning.
    ASSERT_NE(products, run.log.end());
    ASSERT_NE(products + 1, run.log.end());
    EXPECT_EQ(products[1],
              "⚠ Не удалось выполнить ABC-XYZ анализ по категориям: общие продажи равны 0");
  }
}

// no_roles leaves the options on but names no product or category, so there are no statistics to
// grade; options_off has the roles and unticks both options. Neither may log a line with ABC in
// it, not even a warning.
TEST(AbcXyz, OptionsOnWithoutStatisticsOrOffWriteNothing) {
  AnalysisRequest no_roles;
  no_roles.roles.sales_or_price = "Сумма";
  AnalysisRequest options_off = shop_request();
  options_off.options.set(AnalysisOption::AbcXyzProducts, false);
  options_off.options.set(AnalysisOption::AbcXyzCategories, false);
  for (const AnalysisRequest& r : {no_roles, options_off}) {
    const auto run = run_logged(shop(), r);
    for (const auto& line : run.log) EXPECT_EQ(line.find("ABC"), std::string::npos) << line;
    for (const char* name :
         {"ABC_XYZ_Продукты_Детально", "ABC_XYZ_Продукты_Статистика", "ABC_XYZ_Категории"})
      EXPECT_FALSE(run.has(name)) << name;
  }
}

}  // namespace
}  // namespace trelmor::analysis
