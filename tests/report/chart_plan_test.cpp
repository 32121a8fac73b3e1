// Which result tables get which charts, over which cells.
#include "desktop/report/chart_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "common/dates/datetime.h"

namespace trelmor::report {
namespace {

// Integer division repeats each label in one unbroken run: 6 rows with 3 per label give k0, k0,
// k0, k1, k1, k1.
Column labels(size_t rows, const std::string& prefix, size_t rows_per_label = 1) {
  std::vector<std::optional<std::string>> cells;
  for (size_t r = 0; r < rows; ++r) cells.push_back(prefix + std::to_string(r / rows_per_label));
  return Column::texts(cells);
}

// The values 100, 101 and so on only have to be numeric; the expectations compare cell ranges, not
// contents.
Column numbers(size_t rows) {
  std::vector<double> values;
  for (size_t r = 0; r < rows; ++r) values.push_back(100.0 + static_cast<double>(r));
  return Column::float64s(values);
}

// Dates run on by one day per row and do not restart at a new key: in forecast(2, 3) the second
// key holds 4 to 6 January.
Column days(size_t rows) {
  std::vector<int64_t> micros;
  for (size_t r = 0; r < rows; ++r)
    micros.push_back(make_date(2024, 1, 1).micros + static_cast<int64_t>(r) * kMicrosPerDay);
  return Column::datetimes(micros);
}

// A key column of `rows` labels, then number columns with the given names.
Table keyed(size_t rows, std::vector<ColumnName> value_columns, size_t rows_per_key = 1) {
  // The key is column 0 and the value columns follow from 1 in the order given, so reordering the
  // names in a case shifts the column indices it must expect.
  Table t;
  t.set_column("Ключ", labels(rows, "k", rows_per_key));
  for (const ColumnName& name : value_columns) t.set_column(name, numbers(rows));
  return t;
}

// The long layout: key in column 0, date in 1, forecast in 2, with the rows of one key together.
// forecast(2, 3) has six rows, k0 in rows 0 to 2 and k1 in rows 3 to 5.
Table forecast(size_t keys, size_t days_per_key) {
  const size_t rows = keys * days_per_key;
  Table t;
  t.set_column("Категория", labels(rows, "k", days_per_key));
  t.set_column("Дата", days(rows));
  t.set_column("Прогноз_Продажи", numbers(rows));
  return t;
}

// The sales column has the right name but holds text, while a numeric column stands beside it. A
// planner that looked only at names, or only for some numeric column, would draw a chart here.
Table with_text_sales() {
  Table t = keyed(3, {"Средние_Продажи"});
  t.set_column("Суммарные_Продажи", labels(3, "x"));
  return t;
}

using Series = std::tuple<size_t, size_t, size_t, std::optional<size_t>>;

struct Expected {
  ChartKind kind;
  std::string title;
  size_t category_column;
  // Each tuple is value column, first row, last row and name row. Rows count from 0 within the
  // table's data and the last one is included, so three rows are 0 to 2.
  std::vector<Series> series;
  // The two formats come last with defaults, so a case spells them out only where they differ; a
  // case that changes just the value format must still pass "" for the category format.
  std::string category_format = "";
  std::string value_format = "#,##0";
};

struct Case {
  std::string what;
  std::string table_name;
  Table table;
  std::vector<Expected> charts;
};

TEST(ChartPlan, EachTableKindGetsItsChartsOverItsOwnCells) {
  // Stands in the name-row place of series that run over the whole column and take no name from a
  // key cell.
  const auto all = std::nullopt;
  // The sizes sit on the limits: 50 bars against 51, 500 line points against 501, and one row
  // against two. Value columns are found by name, since the second category has its sales in
  // column 2. A forecast gets one series per key, named by the first row of its run; forecast(7,
  // 2) has 14 rows, but only the first five keys, rows 0 to 9, are drawn. For forecasts the points
  // that count are the days per key, so forecast(3, 1) gets no chart despite its three rows.
  const std::vector<Case> cases = {
      {"category sales as bars in table order",
       "Метрики_по_категориям",
       keyed(3, {"Суммарные_Продажи", "Средние_Продажи"}),
       {{ChartKind::Bar, "Продажи по категориям", 0, {{1, 0, 2, all}}}}},
      {"second category",
       "Метрики_по_категории_2",
       keyed(2, {"Средние_Продажи", "Суммарные_Продажи"}),
       {{ChartKind::Bar, "Продажи по дополнительной категории", 0, {{2, 0, 1, all}}}}},
      {"50 categories still read",
       "Метрики_по_категориям",
       keyed(50, {"Суммарные_Продажи"}),
       {{ChartKind::Bar, "Продажи по категориям", 0, {{1, 0, 49, all}}}}},
      {"51 categories are too many bars",
       "Метрики_по_категориям",
       keyed(51, {"Суммарные_Продажи"}),
       {}},
      {"one category compares nothing",
       "Метрики_по_категориям",
       keyed(1, {"Суммарные_Продажи"}),
       {}},
      {"no rows", "Метрики_по_категориям", keyed(0, {"Суммарные_Продажи"}), {}},
      {"products have no chart of their own",
       "Метрики_по_продуктам",
       keyed(5, {"Суммарные_Продажи"}),
       {}},
      {"a table outside the catalogue", "Своя_таблица", keyed(5, {"Суммарные_Продажи"}), {}},
      {"sales that are not numbers", "Метрики_по_категориям", with_text_sales(), {}},
      {"profit ranking",
       "TOP_5_Продукты_Прибыль",
       keyed(5, {"Суммарная_Прибыль", "Средняя_Маржа"}),
       {{ChartKind::Bar, "Топ-5 продуктов по прибыли", 0, {{1, 0, 4, all}}}}},
      {"bottom ranking",
       "BOTTOM_5_Продукты_Продажи",
       keyed(5, {"Суммарные_Продажи", "Доля_%"}),
       {{ChartKind::Bar, "Худшие 5 продуктов по продажам", 0, {{1, 0, 4, all}}}}},
      {"ABC-XYZ classes: items and sales side by side",
       "ABC_XYZ_Продукты_Статистика",
       keyed(3, {"Кол_во_товаров", "Суммарные_Продажи", "Доля_в_выручке"}),
       {{ChartKind::Column, "Число товаров по классам ABC-XYZ", 0, {{1, 0, 2, all}}},
        {ChartKind::Column, "Продажи по классам ABC-XYZ", 0, {{2, 0, 2, all}}}}},
      {"monthly sales with their moving average",
       "Динамика_по_месяцам",
       keyed(4, {"Продажи", "Темп_роста_%", "SMA_3"}),
       {{ChartKind::Line,
         "Продажи по месяцам и скользящее среднее",
         0,
         {{1, 0, 3, all}, {3, 0, 3, all}},
         "mm.yyyy"}}},
      {"500 months still draw",
       "Динамика_по_месяцам",
       keyed(500, {"Продажи", "SMA_3"}),
       {{ChartKind::Line,
         "Продажи по месяцам и скользящее среднее",
         0,
         {{1, 0, 499, all}, {2, 0, 499, all}},
         "mm.yyyy"}}},
      {"501 months are too long a line",
       "Динамика_по_месяцам",
       keyed(501, {"Продажи", "SMA_3"}),
       {}},
      {"monthly without the moving average", "Динамика_по_месяцам", keyed(4, {"Продажи"}), {}},
      {"two years",
       "Динамика_по_годам",
       keyed(2, {"Продажи"}),
       {{ChartKind::Column, "Продажи по годам", 0, {{1, 0, 1, all}}}}},
      {"a single year", "Динамика_по_годам", keyed(1, {"Продажи"}), {}},
      {"seasonal index",
       "Сезонность_по_месяцам",
       keyed(12, {"Средние_продажи_за_месяц", "Сезонный_индекс"}),
       {{ChartKind::Column, "Сезонный индекс по месяцам", 0, {{2, 0, 11, all}}, "", "0.00"}}},
      {"one line per year column",
       "Сезонность_по_годам_и_месяцам",
       keyed(12, {ColumnName::numeric(2023), ColumnName::numeric(2024)}),
       {{ChartKind::Line,
         "Продажи по месяцам каждого года",
         0,
         {{1, 0, 11, all}, {2, 0, 11, all}}}}},
      {"one line per category, named by its key cell",
       "Прогноз_по_категориям_30дней",
       forecast(2, 3),
       {{ChartKind::Line,
         "Прогноз продаж по категориям на 30 дней",
         1,
         {{2, 0, 2, 0}, {2, 3, 5, 3}},
         "dd.mm.yyyy"}}},
      {"the first five of the top products",
       "Прогноз_по_продуктам_Топ20_30дней",
       forecast(7, 2),
       {{ChartKind::Line,
         "Прогноз продаж на 30 дней: топ-5 продуктов",
         1,
         {{2, 0, 1, 0}, {2, 2, 3, 2}, {2, 4, 5, 4}, {2, 6, 7, 6}, {2, 8, 9, 8}},
         "dd.mm.yyyy"}}},
      {"a forecast of one day per key", "Прогноз_по_категориям_30дней", forecast(3, 1), {}},
  };
  for (const Case& c : cases) {
    const std::vector<ChartPlan> plans = plan_charts(c.table_name, c.table);
    // Must stop the test on a mismatch: the loop below indexes the expected charts by the number
    // of plans, and an extra plan would read past their end.
    ASSERT_EQ(plans.size(), c.charts.size()) << c.what;
    for (size_t i = 0; i < plans.size(); ++i) {
      const ChartPlan& got = plans[i];
      const Expected& want = c.charts[i];
      EXPECT_EQ(got.kind, want.kind) << c.what;
      EXPECT_EQ(got.title, want.title) << c.what;
      EXPECT_EQ(got.category_column, want.category_column) << c.what;
      EXPECT_EQ(got.category_format, want.category_format) << c.what;
      EXPECT_EQ(got.value_format, want.value_format) << c.what;
      std::vector<Series> series;
      // Turned into tuples so that a single comparison covers the number of series, their order
      // and every cell range.
      for (const SeriesPlan& s : got.series)
        series.emplace_back(s.value_column, s.first_row, s.last_row, s.name_row);
      EXPECT_EQ(series, want.series) << c.what;
    }
  }
}

}  // namespace
}  // namespace trelmor::report
