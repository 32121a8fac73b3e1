/*
 * Checks how sales are summed by year and month, averaged per calendar month across years, and
 * turned into an index against the mean of those averages. Most tests send a small table through a
 * whole run and read back the stored tables, the calendar columns added to the working table and
 * the log. One test drives the steps directly on a RunContext instead, to compare a context shared
 * by two steps with separate ones. Rows without a readable date stay in the working table but
 * count in no total.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/run_context.h"
#include "desktop/analysis/seasonality.h"
#include "tests/analysis/step_request.h"

namespace trelmor::analysis {
namespace {

using test_support::dated_sales;
using test_support::lines_starting;
using test_support::numbers_of;
using test_support::request_with_options;
using test_support::run_logged;
using test_support::stored_among;
using test_support::texts_of;

// Index 0 is January, so month m is found at m - 1. The expected month names are English although
// the column names and season types are Russian.
const std::vector<std::string> kMonthNames = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};

// The two roles name the columns that dated_sales creates, so a test that renames the date column
// or wants a failure must change roles.date as well.
AnalysisRequest season_request(std::initializer_list<AnalysisOption> options = {
                                   AnalysisOption::Seasonality}) {
  AnalysisRequest r = request_with_options(options, CalcMode::Sum);
  r.roles.sales_or_price = "Сумма";
  r.roles.date = "Дата";
  return r;
}

// Both bounds are strict: 1.2 and 0.8 themselves are still medium, while 1.21 and 0.79 are not.
// NaN compares false with either bound and so ends up medium too, which is what a month without an
// index relies on.
TEST(SeasonType, StrictBounds) {
  const struct {
    double index;
    const char* type;
  } cases[] = {{1.2, "Средний"}, {1.21, "Высокий"}, {0.8, "Средний"},      {0.79, "Низкий"},
               {1.0, "Средний"}, {NAN, "Средний"},  {INFINITY, "Высокий"}, {-INFINITY, "Низкий"}};
  for (const auto& c : cases) EXPECT_EQ(season_type(c.index), c.type) << c.index;
}

TEST(Seasonality, TwoYearsWithAMonthOnlyInTheSecond) {
  const auto run = run_logged(
      dated_sales({{"2023-03-02"}, {"2023-03-20"}, {"2024-03-01"}, {"2024-05-05"}, {"??"}},
                  {10, 5, 25, 7, 1000}),
      season_request());

  const Table& detail = run.table("Сезонность_детально");
  EXPECT_EQ(detail.name_texts(),
            (std::vector<std::string>{"Год", "Месяц", "Месяц_название", "Продажи",
                                      "Количество_транзакций", "Средний_чек"}));
  EXPECT_EQ(numbers_of(detail.column("Год")), (std::vector<double>{2023, 2024, 2024}));
  EXPECT_EQ(numbers_of(detail.column("Месяц")), (std::vector<double>{3, 3, 5}));
  EXPECT_EQ(texts_of(detail.column("Месяц_название")),
            (std::vector<std::string>{"March", "March", "May"}));
  EXPECT_EQ(numbers_of(detail.column("Продажи")), (std::vector<double>{15, 25, 7}));
  EXPECT_EQ(numbers_of(detail.column("Количество_транзакций")), (std::vector<double>{2, 1, 1}));
  // Sales divided by the number of rows in that year and month: 15 / 2 = 7.5 for March 2023.
  EXPECT_EQ(numbers_of(detail.column("Средний_чек")), (std::vector<double>{7.5, 25, 7}));

  const Table& by_month = run.table("Сезонность_по_месяцам");
  EXPECT_EQ(by_month.name_texts(), (std::vector<std::string>{"Месяц", "Средние_продажи_за_месяц",
                                                             "Сезонный_индекс", "Тип_сезона"}));
  EXPECT_EQ(texts_of(by_month.column("Месяц")), (std::vector<std::string>{"March", "May"}));
  EXPECT_EQ(numbers_of(by_month.column("Средние_продажи_за_месяц")), (std::vector<double>{20, 7}));
  EXPECT_EQ(numbers_of(by_month.column("Сезонный_индекс")),
            (std::vector<double>{20 / 13.5, 7 / 13.5}));
  EXPECT_EQ(texts_of(by_month.column("Тип_сезона")),
            (std::vector<std::string>{"Высокий", "Низкий"}));

  const Table& grid = run.table("Сезонность_по_годам_и_месяцам");
  ASSERT_EQ(grid.column_count(), 3u);
  EXPECT_EQ(grid.name(0).text, "Месяц");
  // Year columns are named by a number, not by text, so the number field is read here.
  EXPECT_EQ(grid.name(1).number, 2023.0);
  EXPECT_EQ(grid.name(2).number, 2024.0);
  EXPECT_EQ(numbers_of(grid.column(0)), (std::vector<double>{3, 5}));
  EXPECT_EQ(grid.column(1).number_at(0), 15);
  EXPECT_TRUE(grid.column(1).is_missing(1)) << "May 2023 has no rows: missing, not 0";
  EXPECT_EQ(numbers_of(grid.column(2)), (std::vector<double>{25, 7}));

  // Working table: calendar columns in this order, missing for the unreadable date.
  EXPECT_EQ(run.df.name_texts(), (std::vector<std::string>{"Дата", "Сумма", "Продажи", "Месяц",
                                                           "Месяц_название", "Год"}));
  EXPECT_EQ(run.df.column("Дата").type(), ColumnType::DateTime);
  // Only row 3 (2024-05-05) is compared. The last row is missing and reads as NaN, which equals
  // nothing, so comparing the whole vector would fail.
  EXPECT_EQ(numbers_of(run.df.column("Месяц"))[3], 5);
  EXPECT_EQ(texts_of(run.df.column("Месяц_название")),
            (std::vector<std::string>{"March", "March", "March", "May", "<missing>"}));
  for (const char* name : {"Месяц", "Год"}) {
    EXPECT_EQ(run.df.column(name).type(), ColumnType::Int64);
    EXPECT_EQ(run.df.column(name).missing_mask(), (std::vector<uint8_t>{0, 0, 0, 0, 1}));
  }

  // stored_among answers in storage order whatever the order of its argument, so this pins the
  // order in which the step stores its tables.
  EXPECT_EQ(stored_among(run, {"Сезонность_по_месяцам", "Сезонность_детально",
                               "Сезонность_по_годам_и_месяцам"}),
            (std::vector<std::string>{"Сезонность_по_месяцам", "Сезонность_детально",
                                      "Сезонность_по_годам_и_месяцам"}));
  EXPECT_EQ(lines_starting(run.log, "🌞"),
            (std::vector<std::string>{"🌞 Анализ сезонности выполнен"}));
}

// With one year, a month's average is its sum, 4m + 6m = 10m; averaging rows instead would give
// 5m. The sums add up to 10 · 78 = 780, and 780 / 12 = 65 is the divisor for every index.
TEST(Seasonality, OneFullYearIndexesAreMonthSumsOverTheirMean) {
  std::vector<std::optional<std::string>> dates;
  std::vector<double> sales;
  for (int m = 1; m <= 12; ++m) {  // month m sells 10·m, in two rows
    const std::string month = (m < 10 ? "0" : "") + std::to_string(m);
    dates.push_back("2024-" + month + "-01");
    dates.push_back("2024-" + month + "-15");
    sales.push_back(4.0 * m);
    sales.push_back(6.0 * m);
  }
  const auto run = run_logged(dated_sales(dates, sales), season_request());
  const Table& by_month = run.table("Сезонность_по_месяцам");
  ASSERT_EQ(by_month.row_count(), 12u);
  for (size_t row = 0; row < 12; ++row) {
    const int m = 12 - static_cast<int>(row);  // highest average first
    EXPECT_EQ(by_month.column("Месяц").text_at(row), kMonthNames[m - 1]);
    EXPECT_EQ(by_month.column("Средние_продажи_за_месяц").number_at(row), 10.0 * m);
    // Compared within a few units in the last place, because 10m / 65 is generally not exact in
    // binary.
    EXPECT_DOUBLE_EQ(by_month.column("Сезонный_индекс").number_at(row), 10.0 * m / 65);
    // The months between the bounds are 6 and 7: 60/65 is about 0.92 and 70/65 about 1.08.
    const char* type = m >= 8   ? "Высокий"
                       : m <= 5 ? "Низкий"
                                : "Средний";  // 80/65 > 1.2, 50/65 < 0.8
    EXPECT_EQ(by_month.column("Тип_сезона").text_at(row), type) << m;
  }
  const Table& grid = run.table("Сезонность_по_годам_и_месяцам");
  EXPECT_EQ(grid.row_count(), 12u);
  // The month column and the single year 2024.
  EXPECT_EQ(grid.column_count(), 2u);
}

TEST(Seasonality, IndexesExactlyAtTheBoundsAreMedium) {
  // Month sums 120, 80, 121, 79, 100: their mean is exactly 100.
  const auto run = run_logged(
      dated_sales({{"2024-01-10"}, {"2024-02-10"}, {"2024-03-10"}, {"2024-04-10"}, {"2024-05-10"}},
                  {120, 80, 121, 79, 100}),
      season_request());
  // Dividing by exactly 100 makes 120 and 80 give the same doubles as the literals 1.2 and 0.8, so
  // the strict comparisons really are tested at equality. 121 and 79 fall just outside. Rows run
  // from the highest average down: 121, 120, 100, 80, 79.
  const Table& by_month = run.table("Сезонность_по_месяцам");
  EXPECT_EQ(texts_of(by_month.column("Месяц")),
            (std::vector<std::string>{"March", "January", "May", "February", "April"}));
  EXPECT_EQ(texts_of(by_month.column("Тип_сезона")),
            (std::vector<std::string>{"Высокий", "Средний", "Средний", "Средний", "Низкий"}));
}

// The first case stays within three months around a new year and has a leap day, a time of day and
// an unreadable date. The second reaches from 1799 to 2024, far before 1970. Neither is in date
// order, so the results must follow the input rows.
TEST(Seasonality, CalendarColumnsOverNarrowAndWideDateSpans) {
  const struct {
    std::vector<std::optional<std::string>> dates;
    std::vector<double> years, months;
    std::vector<std::string> names;
  } cases[] = {
      {{{"2024-02-29 12:00"}, {"2023-12-31"}, {"nope"}, {"2024-01-01"}},
       {2024, 2023, NAN, 2024},
       {2, 12, NAN, 1},
       {"February", "December", "<missing>", "January"}},
      {{{"1800-03-01"}, {"2024-11-30"}, {"1799-12-31"}},
       {1800, 2024, 1799},
       {3, 11, 12},
       {"March", "November", "December"}},
  };
  for (const auto& c : cases) {
    const auto run = run_logged(dated_sales(c.dates, std::vector<double>(c.dates.size(), 1.0)),
                                season_request());
    const auto years = numbers_of(run.df.column("Год"));
    const auto months = numbers_of(run.df.column("Месяц"));
    for (size_t i = 0; i < years.size(); ++i) {
      // NaN stands for a missing value on both sides. It never equals itself, so a pair of NaNs
      // has to be accepted separately.
      EXPECT_TRUE(years[i] == c.years[i] || (std::isnan(years[i]) && std::isnan(c.years[i]))) << i;
      EXPECT_TRUE(months[i] == c.months[i] || (std::isnan(months[i]) && std::isnan(c.months[i])))
          << i;
    }
    // Comparing whole vectors also checks the number of rows, which the loop above takes from the
    // actual result.
    EXPECT_EQ(texts_of(run.df.column("Месяц_название")), c.names);
  }
}

// After the dynamics step the seasonality step keeps the years it wrote, unless the month
// columns replace the date column itself: the working table and the tables are those of the
// two steps run each on its own.
TEST(Seasonality, AfterTheDynamicsStepAllIsAsIfEachStepRanAlone) {
  // Flattens a table into its column names and cells, so that two tables can be compared with a
  // single EXPECT_EQ.
  auto cells_of = [](const Table& t) {
    std::vector<std::vector<Cell>> columns;
    for (size_t c = 0; c < t.column_count(); ++c) {
      columns.emplace_back();
      for (size_t r = 0; r < t.row_count(); ++r) columns.back().push_back(t.column(c).cell(r));
    }
    return std::make_pair(t.name_texts(), columns);
  };
  // Besides the ordinary name, the date column takes each name that the seasonality step writes
  // itself, so writing the calendar columns collides with the source of the dates. "Год" is also
  // written by the dynamics step.
  for (const char* date_name : {"Дата", "Месяц", "Месяц_название", "Год"}) {
    Table sales =
        dated_sales({{"2023-12-31 23:00"}, {"2024-01-01"}, {"??"}, {"2024-03-15"}, {"2023-12-01"}},
                    {10, 5, 1, 7, 3});
    sales.rename_column(0, ColumnName(date_name));
    AnalysisRequest request =
        season_request({AnalysisOption::TimeTrends, AnalysisOption::Seasonality});
    // Must follow the rename above, or the steps would look for a column that is no longer there.
    request.roles.date = date_name;
    auto ignore = [](const std::string&) {};
    // A run guards each of these steps: a failure is a log line and the run goes on.
    auto attempt = [](void (*step)(RunContext&), RunContext& on) -> std::string {
      try {
        step(on);
      } catch (const std::exception& e) {
        // The message stands for a failure and an empty string for success. Both ways of running
        // can then be compared even when a step throws, and the second step is still tried after
        // the first has failed.
        return e.what();
      }
      return "";
    };

    Table together = sales;
    ResultsStorage together_tables;
    // One context serves both steps, so whatever the dynamics step leaves in it is visible to the
    // seasonality step.
    RunContext ctx(together, request, together_tables, ignore);
    derive_sales_measures(ctx);
    // Elements of a braced list are evaluated from left to right, so the dynamics step is sure to
    // run first.
    const std::vector<std::string> together_failures = {attempt(run_time_trends, ctx),
                                                        attempt(run_seasonality, ctx)};

    Table apart = sales;
    ResultsStorage apart_tables;
    RunContext first(apart, request, apart_tables, ignore);
    derive_sales_measures(first);
    // A fresh context over the same table and storage: seasonality finds the columns written by
    // the dynamics step, but nothing that step kept in its own context.
    RunContext second(apart, request, apart_tables, ignore);
    // derive_sales_measures ran only on the first context, so its total is handed over instead of
    // being derived a second time from the same table.
    second.total_sales = first.total_sales;
    const std::vector<std::string> apart_failures = {attempt(run_time_trends, first),
                                                     attempt(run_seasonality, second)};

    EXPECT_EQ(together_failures, apart_failures) << date_name;
    EXPECT_EQ(cells_of(together), cells_of(apart)) << date_name;
    // Stops here on a difference, since the loop below looks up every name in both storages. The
    // order of the tables is compared too.
    ASSERT_EQ(together_tables.names(), apart_tables.names()) << date_name;
    for (const std::string& name : together_tables.names())
      EXPECT_EQ(cells_of(together_tables.get(name)), cells_of(apart_tables.get(name)))
          << date_name << ": " << name;
  }
}

// January sums to 0 and February to 5 - 5 = 0, so the mean is 0 and neither month has an index. A
// missing index is classed as medium.
TEST(Seasonality, ZeroSalesGiveMissingIndexes) {
  const auto run = run_logged(
      dated_sales({{"2024-01-10"}, {"2024-02-10"}, {"2024-02-11"}}, {0, 5, -5}), season_request());
  const Table& by_month = run.table("Сезонность_по_месяцам");
  EXPECT_EQ(by_month.column("Сезонный_индекс").missing_count(), 2u);
  EXPECT_EQ(texts_of(by_month.column("Тип_сезона")),
            (std::vector<std::string>{"Средний", "Средний"}));
}

// One date is unreadable and the other absent. The step still succeeds: it stores two tables
// without rows, leaves out the grid, and logs its closing line once.
TEST(Seasonality, NoDatedRowsStoresEmptyTablesButNoGrid) {
  const auto run = run_logged(dated_sales({{"нет"}, std::nullopt}, {1, 2}), season_request());
  EXPECT_EQ(run.table("Сезонность_по_месяцам").row_count(), 0u);
  EXPECT_EQ(run.table("Сезонность_детально").row_count(), 0u);
  EXPECT_FALSE(run.has("Сезонность_по_годам_и_месяцам"));
  EXPECT_EQ(lines_starting(run.log, "🌞").size(), 1u);
}

// The date role names a column that the table lacks. The step logs one error line in place of its
// success line, and the run still ends with an outcome, which stored_among needs.
TEST(Seasonality, FailureStoresNothing) {
  AnalysisRequest r = season_request();
  r.roles.date = "Нет такой";
  const auto run = run_logged(dated_sales({{"2024-01-05"}}, {1}), r);
  const auto failures = lines_starting(run.log, "Ошибка при анализе сезонности: ");
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_TRUE(lines_starting(run.log, "🌞").empty());
  EXPECT_TRUE(stored_among(run, {"Сезонность_по_месяцам", "Сезонность_детально"}).empty());
}

TEST(Seasonality, AfterTimeTrendsEveryTableInOrder) {
  const auto run =
      run_logged(dated_sales({{"2023-12-30"}, {"2024-01-02"}}, {3, 4}),
                 season_request({AnalysisOption::TimeTrends, AnalysisOption::Seasonality}));
  EXPECT_EQ(
      stored_among(run, {"Динамика_по_месяцам", "Динамика_по_годам", "Сезонность_по_месяцам",
                         "Сезонность_детально", "Сезонность_по_годам_и_месяцам"}),
      (std::vector<std::string>{"Динамика_по_месяцам", "Динамика_по_годам", "Сезонность_по_месяцам",
                                "Сезонность_детально", "Сезонность_по_годам_и_месяцам"}));
  // "Год" keeps the place the time-trend step gave it.
  EXPECT_EQ(run.df.name_texts(), (std::vector<std::string>{"Дата", "Сумма", "Продажи", "Год",
                                                           "Месяц", "Месяц_название"}));
  const Table& grid = run.table("Сезонность_по_годам_и_месяцам");
  // Grid rows go by calendar month, not by date: January comes before December although the
  // December sale is the earlier one. Each month has sales in one year only, so the opposite cell,
  // such as January 2023, is missing.
  EXPECT_EQ(numbers_of(grid.column(0)), (std::vector<double>{1, 12}));
  EXPECT_TRUE(grid.column(1).is_missing(0));
  EXPECT_EQ(grid.column(1).number_at(1), 3);
  EXPECT_EQ(grid.column(2).number_at(0), 4);
}

}  // namespace
}  // namespace trelmor::analysis
