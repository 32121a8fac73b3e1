/*
 * Checks the sales forecast, which gives each category and each of the 20 best-selling products a
 * block of 30 daily values starting the day after the latest sale. Category tests go through a
 * whole run with run_logged; product tests call run_forecast directly, after filling prod_stats,
 * because the step reads the product totals from there. The later tests take the parts one by one:
 * choice of model by series length, the straight line, rounding, and the forecast of a single
 * group. days_from and line_values build the expected dates and values, and expect_block compares
 * them with one block of the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/forecast_group.h"
#include "tests/analysis/run_helpers.h"

namespace trelmor::analysis {
namespace {

using test_support::run_logged;

// One input row. The date is a text, so a test can pass in unreadable, empty or missing dates and
// see how the step treats them.
struct Sale {
  std::optional<std::string> category;
  std::optional<std::string> date;
  double amount = 0;
};

// Columns "Номер" (the row's position), "Категория", "Дата" (texts) and "Сумма".
Table sales_table(const std::vector<Sale>& sales) {
  std::vector<int64_t> ids;
  std::vector<std::optional<std::string>> categories, dates;
  std::vector<double> amounts;
  for (const Sale& s : sales) {
    // The size before the push is the row's position, starting at 0, so a test can tell which rows
    // are left and in what order.
    ids.push_back(static_cast<int64_t>(ids.size()));
    categories.push_back(s.category);
    dates.push_back(s.date);
    amounts.push_back(s.amount);
  }
  Table t;
  t.set_column("Номер", Column::int64s(ids));
  t.set_column("Категория", Column::texts(categories));
  t.set_column("Дата", Column::texts(dates));
  t.set_column("Сумма", Column::float64s(amounts));
  return t;
}

// Sum mode with the forecast as the only option, so that no other step writes lines.
AnalysisRequest forecast_request(bool with_category = true, bool forecast_on = true) {
  AnalysisRequest r;
  r.roles.sales_or_price = "Сумма";
  r.roles.date = "Дата";
  if (with_category) r.roles.category = "Категория";
  // Sets each option explicitly, on or off, so the result does not depend on the defaults. With
  // forecast_on false they are all off.
  for (const auto& info : analysis_option_table())
    r.options.set(info.option, info.option == AnalysisOption::Forecast && forecast_on);
  return r;
}

// Picks lines by how they begin. A new message of the step with another beginning would go
// unnoticed by these tests until it is added here.
std::vector<std::string> forecast_lines(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const std::string& l : log)
    if (l.starts_with("🔮") || l.starts_with("   Готово") ||
        l.starts_with("⚠ Ошибка при прогнозировании"))
      lines.push_back(l);
  return lines;
}

// 30 days from the given day on, each at hh:mm, counted on the calendar.
std::vector<DateTime> days_from(int year, int month, int day, int hour, int minute) {
  std::vector<DateTime> out;
  // Counting in day numbers carries the dates across month ends: 30 days from 11 May end on 9
  // June.
  const int64_t first = days_from_civil(year, month, day);
  for (int64_t i = 0; i < 30; ++i)
    out.push_back(make_datetime({civil_from_days(first + i), hour, minute, 0, 0}));
  return out;
}

std::vector<double> line_values(double last, double slope) {
  std::vector<double> v;
  // Continues a line from its last observed value and holds it at 0 from below: last 30 with slope
  // -10 gives 20, 10, 0, 0 and so on.
  for (int i = 1; i <= 30; ++i) v.push_back(std::max(0.0, last + slope * i));
  return v;
}

// Checks one group's 30 rows of a forecast table.
void expect_block(const Table& t, size_t block, const std::vector<double>& values,
                  const std::vector<DateTime>& horizon) {
  for (size_t i = 0; i < 30; ++i) {
    // Blocks follow one another without gaps, so block 1 covers rows 30 to 59. The row count is
    // not checked here; the table must hold at least (block + 1) * 30 rows.
    const size_t row = block * 30 + i;
    EXPECT_EQ(t.column("Дата").datetime_at(row), horizon[i]) << "row " << row;
    EXPECT_DOUBLE_EQ(t.column("Прогноз_Продажи").float64_values()[row], values[i]) << "row " << row;
  }
}

TEST(ForecastStep, CategoriesEdgeCases) {
  // The rows are out of order on purpose. A has only two sales, B's three sales add up to 0, and
  // three rows have no category; none of these gets a forecast.
  const Table df = sales_table({
      {"E", "2024-05-09", 40},
      {"D", "2024-04-30", 30},
      {"C", "2024-05-10 09:00", 5},
      {"A", "2024-05-01", 5},
      {"B", "2024-05-01", 10},
      {"E", "2024-05-08", 50},
      {"C", "2024-05-10 14:30", 6},
      {"D", "2024-04-28", 10},
      {std::nullopt, "2024-05-05", 100},
      {"B", "2024-05-02", -10},
      {"A", "2024-05-02", 7},
      {"D", "2024-04-29", 20},
      {"C", "2024-05-10 11:15", 7.125},
      {std::nullopt, "2024-05-06", 100},
      {"E", "2024-05-10", 30},
      {"B", "2024-05-03", 0},
      {std::nullopt, "2024-05-07", 100},
  });
  const auto run = run_logged(df, forecast_request());
  EXPECT_EQ(forecast_lines(run.log),
            (std::vector<std::string>{"🔮 Прогнозируем продажи по категориям...",
                                      "   Готово: 3 категорий с прогнозом"}));
  ASSERT_TRUE(run.has("Прогноз_по_категориям_30дней"));
  const Table& t = run.table("Прогноз_по_категориям_30дней");
  ASSERT_EQ(t.name_texts(), (std::vector<std::string>{"Категория", "Дата", "Прогноз_Продажи"}));
  EXPECT_EQ(t.column("Категория").type(), ColumnType::Text);
  EXPECT_EQ(t.column("Дата").type(), ColumnType::DateTime);
  // Three blocks of 30. The checks below read rows up to 89, so a wrong count has to stop the
  // test.
  ASSERT_EQ(t.row_count(), 90u);
  // Blocks are ordered by category name, not by appearance: E comes first in the input but last
  // here.
  for (size_t r = 0; r < 90; ++r)
    EXPECT_EQ(t.column("Категория").text_at(r), std::string(1, "CDE"[r / 30]));

  // The latest sale is 2024-05-10 14:30: every block holds the same 30 days at 14:30.
  const std::vector<DateTime> horizon = days_from(2024, 5, 11, 14, 30);
  // The two ends are written out by hand, so a mistake in days_from cannot hide behind itself.
  EXPECT_EQ(format_iso_seconds(horizon.front()), "2024-05-11T14:30:00");
  EXPECT_EQ(format_iso_seconds(horizon.back()), "2024-06-09T14:30:00");
  // C: three sales on one day, 18.125 in all; the exact half rounds to the even cent.
  expect_block(t, 0, std::vector<double>(30, 18.12), horizon);
  // D ends ten days early; its line 10, 20, 30 continues from its own last day.
  expect_block(t, 1, line_values(30, 10), horizon);
  // Row 59 is the last day of D's block: 30 + 10 * 30 = 330.
  EXPECT_DOUBLE_EQ(t.column("Прогноз_Продажи").float64_values()[59], 330);
  // E: 50, 40, 30 falls to 20, 10 and then stays at 0.
  expect_block(t, 2, line_values(30, -10), horizon);
}

TEST(ForecastStep, HoltWintersLevelsThroughTheStep) {
  // The pattern adds up to 0 over a week, so it moves single days without shifting the level of
  // the line beneath.
  const double week[7] = {6, -2, 0, 4, -5, -1, -2};
  std::vector<Sale> sales;
  // 35 days from 1 January end on 4 February, and the horizon starts the day after.
  for (int t = 0; t < 35; ++t) {
    const CivilDate d = civil_from_days(days_from_civil(2024, 1, 1) + t);
    const std::string text = format_iso_date(make_date(d.year, d.month, d.day));
    sales.push_back({"Неделя", text, 100 + 2.0 * t + week[t % 7]});
    // This category has sales only on the last 10 days. That length gets the model with a trend,
    // while the 35 days of the other category get the seasonal one.
    if (t >= 25) sales.push_back({"Прямая", text, 50 + 3.0 * (t - 25)});
  }
  const auto run = run_logged(sales_table(sales), forecast_request());
  const Table& t = run.table("Прогноз_по_категориям_30дней");
  ASSERT_EQ(t.row_count(), 60u);
  EXPECT_EQ(t.column("Категория").text_at(0), "Неделя");  // "Н" < "П"
  std::vector<double> seasonal, line;
  for (int h = 1; h <= 30; ++h) {
    // The last observed day is t = 34, so h = 1 continues at t = 35: 100 + 70 + week[0] = 176.
    seasonal.push_back(100 + 2.0 * (34 + h) + week[(34 + h) % 7]);
    // The last value is 50 + 3 * 9 = 77, so the first forecast day is 80.
    line.push_back(50 + 3.0 * (9 + h));
  }
  const std::vector<DateTime> horizon = days_from(2024, 2, 5, 0, 0);
  // Forecasts are rounded to cents, so a fit that is off by less than half a cent still gives
  // these whole numbers.
  expect_block(t, 0, seasonal, horizon);
  expect_block(t, 1, line, horizon);
}

TEST(ForecastStep, WorkingTableLosesUndatedRowsAndIsSortedByDate) {
  const Table df = sales_table({
      {"a", "2024-03-05", 1},
      {"a", "вчера", 1},
      {"a", "2024-03-01 10:00", 1},
      {"a", std::nullopt, 1},
      {"a", "2024-03-05", 1},
      {"a", "1.3.2024", 1},
      {"a", "", 1},
      {"a", "2024-03-05", 1},
  });
  const auto run = run_logged(df, forecast_request(false));
  // Without a category or product role there is nothing to forecast, yet the step still cleans and
  // sorts the working table.
  EXPECT_TRUE(forecast_lines(run.log).empty());
  // The rows with "вчера", a missing date and an empty text are dropped, which leaves 5 of 8.
  ASSERT_EQ(run.df.row_count(), 5u);
  EXPECT_EQ(run.df.column("Дата").type(), ColumnType::DateTime);
  // 1.3.2024 is midnight, before 10:00 of the same day; equal dates keep their order.
  EXPECT_EQ(run.df.column("Номер").int64_values(), (std::vector<int64_t>{5, 2, 0, 4, 7}));
  // The input has no such column; the one the run adds has to match the remaining rows.
  EXPECT_EQ(run.df.column("Продажи").size(), 5u);
}

TEST(ForecastStep, NoReadableDateFailsTheStepAndEmptiesTheTable) {
  // April has 30 days, so "31.04.2024" is not a date either and none of the three rows can be
  // read.
  const Table df = sales_table({{"a", "вчера", 1}, {"a", std::nullopt, 2}, {"b", "31.04.2024", 3}});
  const auto run = run_logged(df, forecast_request());
  // The failure comes before any grouping, so the heading of the category forecast is not logged.
  EXPECT_EQ(forecast_lines(run.log),
            (std::vector<std::string>{
                "⚠ Ошибка при прогнозировании: в колонке 'Дата' нет ни одной даты"}));
  // A failed forecast does not fail the run: it becomes a log line and the analysis still
  // completes.
  EXPECT_TRUE(run.outcome().completed);
  EXPECT_EQ(run.log.back(), "✅ Анализ завершён! Все данные готовы для экспорта.");
  // The undated rows are already gone when the step fails, so whatever reads the working table
  // afterwards finds it empty.
  EXPECT_EQ(run.df.row_count(), 0u);
  EXPECT_FALSE(run.has("Прогноз_по_категориям_30дней"));
}

TEST(ForecastStep, OptionOffOrNoDateRoleLeavesTheTableAlone) {
  // The unreadable date and the wrong order are there to show a step that runs by mistake: it
  // would drop a row and change the column's type.
  const Table df = sales_table({{"a", "2024-03-05", 1}, {"a", "вчера", 1}, {"a", "2024-03-01", 1}});
  AnalysisRequest no_date = forecast_request();
  no_date.roles.date.clear();
  for (const AnalysisRequest& request : {forecast_request(true, false), no_date}) {
    const auto run = run_logged(df, request);
    EXPECT_TRUE(forecast_lines(run.log).empty());
    EXPECT_EQ(run.df.row_count(), 3u);
    EXPECT_EQ(run.df.column("Дата").type(), ColumnType::Text);
    EXPECT_FALSE(run.has("Прогноз_по_категориям_30дней"));
  }
}

// The product side reads prod_stats, which the statistics step fills in a full run; here
// the step is called directly with hand-made statistics.
struct ProductRun {
  Table df;
  AnalysisRequest request;
  ResultsStorage storage;
  std::vector<std::string> log;
};

// Gives product k sales on 1, 2 and 3 March. Product 21 gets rows_of_21 days instead, so a test
// can leave it too short; with fewer than 21 products that argument has no effect.
Table product_sales(int products, int rows_of_21) {
  std::vector<int64_t> codes, dates;
  std::vector<std::optional<std::string>> categories;
  std::vector<double> sales;
  for (int k = 1; k <= products; ++k)
    for (int day = 0; day < (k == 21 ? rows_of_21 : 3); ++day) {
      codes.push_back(k);
      dates.push_back(make_date(2024, 3, 1 + day).micros);
      categories.push_back(k % 2 ? "odd" : "even");
      sales.push_back(k * (day + 1.0));  // k, 2k, 3k: a line of slope k
    }
  Table t;
  t.set_column("Артикул", Column::int64s(codes));
  t.set_column("Группа", Column::texts(categories));
  t.set_column("Дата", Column::datetimes(dates));
  t.set_column("Продажи", Column::float64s(sales));
  return t;
}

TEST(ForecastStep, TopTwentyProductsByTotalSales) {
  // Totals 6k for product k, but products 5 and 6 tie at the top of the known ones, a row
  // without a product and product 99 (no sales rows) lead, and product 21 has two rows.
  std::vector<int64_t> codes;
  std::vector<uint8_t> missing;
  std::vector<double> totals;
  // The code of an absent product is only a filler, since the mask marks the cell as missing.
  auto add = [&](int64_t code, bool absent, double total) {
    codes.push_back(code);
    missing.push_back(absent);
    totals.push_back(total);
  };
  // By total the first twenty are the missing product, 99, 5, 6, and then 22 down to 7. Products 5
  // and 6 tie at 1000 and keep the order in which they are added.
  for (int k = 1; k <= 22; ++k) add(k, false, k == 5 || k == 6 ? 1000 : 6.0 * k);
  add(0, true, 5000);
  add(99, false, 4000);
  Table df = product_sales(22, 2);
  AnalysisRequest request = forecast_request(false);
  request.roles.product = "Артикул";
  ResultsStorage storage;
  std::vector<std::string> log;
  // The callback writes into log by reference, so log has to outlive the context.
  RunContext ctx{df, request, storage, [&](const std::string& l) { log.push_back(l); }};
  // The statistics must be in place before run_forecast is called, because it chooses the products
  // from them.
  ctx.prod_stats.set_column("Артикул", Column::int64s(codes, missing));
  ctx.prod_stats.set_column("Суммарные_Продажи", Column::float64s(totals));
  run_forecast(ctx);

  // 20 chosen less the 3 that cannot be forecast gives 17. Their places are not passed on to
  // smaller products.
  EXPECT_EQ(log, (std::vector<std::string>{"🔮 Прогнозируем продажи по продуктам (топ-20)...",
                                           "   Готово: 17 продуктов с прогнозом"}));
  const Table& t = storage.get("Прогноз_по_продуктам_Топ20_30дней");
  ASSERT_EQ(t.name_texts(), (std::vector<std::string>{"Артикул", "Дата", "Прогноз_Продажи"}));
  EXPECT_EQ(t.column("Артикул").type(), ColumnType::Int64);
  // Of the 20 largest: the missing product, 99 and 21 get nothing; 1 to 4 are not among them.
  const std::vector<int64_t> expected{5,  6,  22, 20, 19, 18, 17, 16, 15,
                                      14, 13, 12, 11, 10, 9,  8,  7};
  ASSERT_EQ(t.row_count(), expected.size() * 30);
  const std::vector<DateTime> horizon = days_from(2024, 3, 4, 0, 0);
  for (size_t b = 0; b < expected.size(); ++b) {
    // Looks at the last row of each block, so a block that is too short or shifted shows up as a
    // wrong code.
    EXPECT_EQ(t.column("Артикул").int64_values()[b * 30 + 29], expected[b]);
    const double k = static_cast<double>(expected[b]);
    // The values come from the sales rows and not from prod_stats: product 5 continues 5, 10, 15
    // with 20 although its total is given as 1000. The totals only choose and order the products.
    expect_block(t, b, line_values(3 * k, k), horizon);
  }
}

TEST(ForecastStep, ProductFailureKeepsTheCategoryForecast) {
  Table df = product_sales(4, 3);
  AnalysisRequest request = forecast_request(false);
  request.roles.category = "Группа";
  request.roles.product = "Артикул";
  ResultsStorage storage;
  std::vector<std::string> log;
  RunContext ctx{df, request, storage, [&](const std::string& l) { log.push_back(l); }};
  ctx.prod_stats.set_column("Артикул", Column::int64s({1, 2}));  // no "Суммарные_Продажи"
  // Called directly, the step lets the error out to its caller instead of turning it into a log
  // line.
  EXPECT_THROW(run_forecast(ctx), std::exception);
  EXPECT_EQ(log, (std::vector<std::string>{"🔮 Прогнозируем продажи по категориям...",
                                           "   Готово: 2 категорий с прогнозом",
                                           "🔮 Прогнозируем продажи по продуктам (топ-20)..."}));
  // The category table is stored before the product side begins, so the later failure does not
  // take it away.
  ASSERT_TRUE(storage.contains("Прогноз_по_категориям_30дней"));
  const Table& t = storage.get("Прогноз_по_категориям_30дней");
  EXPECT_EQ(t.column("Группа").text_at(0), "even");
  // even: products 2 and 4 give 6, 12, 18 a day; odd: 1 and 3 give 4, 8, 12.
  expect_block(t, 0, line_values(18, 6), days_from(2024, 3, 4, 0, 0));
  expect_block(t, 1, line_values(12, 4), days_from(2024, 3, 4, 0, 0));
  EXPECT_FALSE(storage.contains("Прогноз_по_продуктам_Топ20_30дней"));
}

TEST(ForecastChain, LevelByLength) {
  struct Case {
    size_t length;
    ForecastLevel level;
  };
  // The lengths stand on both sides of each switch: 4 and 5, then 16 and 17. Beyond
  // kMaxModelFitDays the choice falls back to the line.
  const Case cases[] = {{1, ForecastLevel::Line},
                        {4, ForecastLevel::Line},
                        {5, ForecastLevel::TrendHoltWinters},
                        {16, ForecastLevel::TrendHoltWinters},
                        {17, ForecastLevel::SeasonalHoltWinters},
                        {60, ForecastLevel::SeasonalHoltWinters},
                        {kMaxModelFitDays + 1, ForecastLevel::Line}};
  for (const Case& c : cases) {
    // One formula builds all the series, a weekly pattern on a gentle slope, so that only the
    // length varies.
    std::vector<double> y;
    for (size_t t = 0; t < c.length; ++t)
      y.push_back(20 + static_cast<double>((t * 5) % 7) + 0.5 * t);
    const SeriesForecast f = forecast_series(y);
    EXPECT_EQ(f.level, c.level) << c.length;
    EXPECT_EQ(f.values.size(), 30u);
  }
}

TEST(ForecastChain, LineUsesTheLastNinetyValues) {
  struct Case {
    std::vector<double> series;
    std::vector<double> expected;
  };
  std::vector<double> long_series(10, 1000.0);  // far off the line, outside the window
  // Runs from -860 up to 30 in steps of 10 and fills the window exactly. One value more in the
  // window would take in a 1000 and bend the line.
  for (int k = 0; k < 90; ++k) long_series.push_back(30 - 10.0 * (89 - k));
  const Case cases[] = {
      {long_series, line_values(30, 10)},
      {{10, 20, 30}, line_values(30, 10)},
      {{50, 40, 30}, line_values(30, -10)},
      {{-5, -4}, line_values(-4, 1)},  // -3, -2, -1 held at 0, then 0, 1, 2, ...
      {{7.5}, std::vector<double>(30, 7.5)},
  };
  for (const Case& c : cases) {
    // forecast_line returns unrounded values from a fit, hence the tolerance of 1e-9 below.
    const std::vector<double> got = forecast_line(c.series);
    for (size_t i = 0; i < 30; ++i)
      EXPECT_NEAR(got[i], c.expected[i], 1e-9) << c.series.size() << " day " << i + 1;
  }
  // The raw value is -3. Held at the bound it must be exactly 0, which the tolerance above would
  // not show.
  EXPECT_EQ(forecast_line(std::vector<double>{-5, -4})[0], 0.0);
}

TEST(ForecastChain, RoundsToCentsByBinaryValue) {
  struct Case {
    double value, rounded;
  };
  // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even cent. 2.675 is
  // stored slightly below its decimal form and must give 2.67, while multiplying it by 100 first
  // yields 267.5 and would lead to 2.68. At 1e17 doubles lie 16 apart, so there are no cents to
  // round and the value has to come back unchanged.
  const Case cases[] = {{0.125, 0.12},        {0.375, 0.38}, {-0.125, -0.12},
                        {1.005, 1.0},         {2.675, 2.67}, {0.135, 0.14},
                        {1234.5678, 1234.57}, {-7.0, -7.0},  {1e17 + 16, 1e17 + 16}};
  for (const Case& c : cases) EXPECT_EQ(round_to_cents(c.value), c.rounded) << c.value;
  EXPECT_TRUE(std::isinf(round_to_cents(INFINITY)));
}

TEST(ForecastGroup, EmptyAndShortGroupsGetNothing) {
  const ForecastSetup setup{"Дата", days_from(2024, 1, 2, 0, 0)};
  Table group;
  group.set_column("Кат", Column::texts({{"x"}, {"x"}}));
  group.set_column("Дата",
                   Column::datetimes({make_date(2024, 1, 1).micros, make_date(2024, 1, 1).micros}));
  group.set_column("Продажи", Column::float64s({1, 2}));
  // Two rows are one too few.
  EXPECT_FALSE(forecast_group(group, "Кат", setup).has_value());
  EXPECT_FALSE(forecast_group(group.take_rows(std::vector<uint32_t>{}), "Кат", setup).has_value());
  // Row 1 is taken twice, which makes three rows on a single date. Rows are what counts here, not
  // days, so the group gets a forecast: 1 + 2 + 2 = 5 for each day.
  const auto three = forecast_group(group.take_rows(std::vector<uint32_t>{0, 1, 1}), "Кат", setup);
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->column("Прогноз_Продажи").float64_values(), std::vector<double>(30, 5.0));
}

// Dates far apart (a mistyped year) make a series too long for the models: the group gets
// the line over its last 90 days, built without the days before them.
TEST(ForecastGroup, ASpanLongerThanTheModelsTakeGetsTheLine) {
  struct Case {
    const char* name;
    std::vector<DateTime> dates;
    std::vector<double> sales;
    std::vector<double> last_90_days;  // of the daily series
  };
  // Days without sales count as 0. Only the sale of 3 on the final day falls into the last 90; the
  // other two lie thousands of years earlier.
  std::vector<double> ends_with_3(89, 0.0);
  ends_with_3.push_back(3);
  // 30 March has 5, and the two sales of 31 March are added together: 88 + 2 = 90 values.
  std::vector<double> two_days(88, 0.0);
  two_days.push_back(5);
  two_days.push_back(1 + 3);
  const Case cases[] = {
      {"1900 to 9999",
       {make_date(1900, 1, 1), make_date(2000, 1, 1), make_date(9999, 12, 31)},
       {1, 2, 3},
       ends_with_3},
      {"just over ten years, rows out of order, one day twice",
       {make_date(2024, 3, 31), make_date(2014, 1, 1), make_date(2024, 3, 30),
        make_date(2024, 3, 31)},
       {1, 7, 5, 3},
       two_days},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table group;
    group.set_column("Кат", Column::texts(std::vector<std::optional<std::string>>(
                                c.dates.size(), std::string("x"))));
    std::vector<int64_t> micros;
    for (DateTime d : c.dates) micros.push_back(d.micros);
    group.set_column("Дата", Column::datetimes(micros));
    group.set_column("Продажи", Column::float64s(c.sales));
    // Takes the last listed date as the latest sale, so each case has to end with its latest date
    // even when its rows are out of order.
    const ForecastSetup setup{"Дата", forecast_horizon(c.dates.back())};
    const auto forecast = forecast_group(group, "Кат", setup);
    ASSERT_TRUE(forecast.has_value());
    // The same line function is run on the 90 values alone and then rounded as the group's
    // forecast is. The results must match exactly, which shows that the days before the window
    // have no influence.
    std::vector<double> expected = forecast_line(c.last_90_days);
    for (double& v : expected) v = round_to_cents(v);
    EXPECT_EQ(forecast->column("Прогноз_Продажи").float64_values(), expected);
  }
}

}  // namespace
}  // namespace trelmor::analysis
