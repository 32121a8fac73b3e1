/*
 * Checks the monthly and yearly sales tables built from dated rows, together with the converted
 * date column and the year column left in the working table. Each test sends a small table through
 * a whole run with at most the time-trend option on, then reads the stored tables, the working
 * table or the log. The two tables treat gaps differently: months between the first and last date
 * are filled with zero, while years without rows are left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/analysis/step_request.h"

namespace trelmor::analysis {
namespace {

using test_support::dated_sales;
using test_support::lines_starting;
using test_support::numbers_of;
using test_support::request_with_options;
using test_support::run_logged;
using test_support::stored_among;

constexpr double kInf = std::numeric_limits<double>::infinity();

AnalysisRequest trends_request() {
  AnalysisRequest r = request_with_options({AnalysisOption::TimeTrends}, CalcMode::Sum);
  r.roles.sales_or_price = "Сумма";
  r.roles.date = "Дата";
  return r;
}

// Reads every row without looking at the missing mask, so use it on columns whose dates are all
// present, as in the monthly table.
std::vector<DateTime> dates_of(const Column& c) {
  std::vector<DateTime> out;
  for (size_t i = 0; i < c.size(); ++i) out.push_back(c.datetime_at(i));
  return out;
}

TEST(TimeTrends, MonthsWithoutRowsAreZeroAndGrowthFollowsFloatingPoint) {
  // January and March only, plus an unreadable and a missing date.
  const auto run = run_logged(
      dated_sales({{"2024-01-05"}, {"2024-01-20"}, {"2024-03-10"}, {"когда-то"}, std::nullopt},
                  {10, 5, 30, 100, 100}),
      trends_request());

  const Table& monthly = run.table("Динамика_по_месяцам");
  EXPECT_EQ(monthly.name_texts(),
            (std::vector<std::string>{"Дата", "Продажи", "Темп_роста_%", "SMA_3"}));
  EXPECT_EQ(dates_of(monthly.column("Дата")),
            (std::vector<DateTime>{make_date(2024, 1, 31), make_date(2024, 2, 29),
                                   make_date(2024, 3, 31)}));
  // January is 10 + 5, February is filled in, and the two rows of 100 without a date count
  // nowhere.
  EXPECT_EQ(numbers_of(monthly.column("Продажи")), (std::vector<double>{15, 0, 30}));
  const std::vector<double> growth = numbers_of(monthly.column("Темп_роста_%"));
  // The first month has nothing to grow from. February falls from 15 to 0, which is -100 %, and
  // March rises from 0 to 30, a division by zero that stays infinite instead of becoming missing.
  EXPECT_TRUE(std::isnan(growth[0]));
  EXPECT_EQ(growth[1], -100);
  EXPECT_EQ(growth[2], kInf);
  // The window holds up to three months and starts short: 15, then (15 + 0) / 2 = 7.5, then (15 +
  // 0 + 30) / 3 = 15.
  EXPECT_EQ(numbers_of(monthly.column("SMA_3")), (std::vector<double>{15, 7.5, 15}));

  const Table& yearly = run.table("Динамика_по_годам");
  EXPECT_EQ(yearly.name_texts(), (std::vector<std::string>{"Год", "Продажи"}));
  EXPECT_EQ(numbers_of(yearly.column("Год")), (std::vector<double>{2024}));
  EXPECT_EQ(numbers_of(yearly.column("Продажи")), (std::vector<double>{45}));

  // The working table keeps every row: the date column converted, years beside it.
  EXPECT_EQ(run.df.column("Дата").type(), ColumnType::DateTime);
  EXPECT_EQ(run.df.column("Дата").missing_mask(), (std::vector<uint8_t>{0, 0, 0, 1, 1}));
  const Column& years = run.df.column("Год");
  EXPECT_EQ(years.type(), ColumnType::Int64);
  EXPECT_EQ(years.int64_values()[0], 2024);
  EXPECT_EQ(years.missing_mask(), (std::vector<uint8_t>{0, 0, 0, 1, 1}));

  EXPECT_EQ(stored_among(run, {"Динамика_по_месяцам", "Динамика_по_годам"}),
            (std::vector<std::string>{"Динамика_по_месяцам", "Динамика_по_годам"}));
  EXPECT_TRUE(lines_starting(run.log, "Ошибка").empty());
}

// The last minute of January 31 still belongs to January, so the final month sums 4 + 1 = 5. The
// rows are December 2022, twelve months of 2023 and January 2024, 14 in all. Row 1 drops from 2 to
// 0, hence -100, and row 2 is the first 0 after 0.
TEST(TimeTrends, MonthEndMomentsAndYearsWithoutRows) {
  const auto run =
      run_logged(dated_sales({{"2024-01-31 23:59"}, {"2022-12-01"}, {"2024-01-01"}}, {4, 2, 1}),
                 trends_request());
  const Table& monthly = run.table("Динамика_по_месяцам");
  ASSERT_EQ(monthly.row_count(), 14u);  // December 2022 to January 2024
  EXPECT_EQ(monthly.column("Дата").datetime_at(0), make_date(2022, 12, 31));
  EXPECT_EQ(monthly.column("Дата").datetime_at(13), make_date(2024, 1, 31));
  EXPECT_EQ(monthly.column("Продажи").number_at(13), 5);
  EXPECT_TRUE(monthly.column("Темп_роста_%").is_missing(2)) << "0 after 0 is missing";
  EXPECT_EQ(monthly.column("Темп_роста_%").number_at(1), -100);

  const Table& yearly = run.table("Динамика_по_годам");
  EXPECT_EQ(numbers_of(yearly.column("Год")), (std::vector<double>{2022, 2024}))
      << "2023 has no rows";
  EXPECT_EQ(numbers_of(yearly.column("Продажи")), (std::vector<double>{2, 5}));
}

// An existing "Год" is overwritten in its own place: it stays third, ahead of "Продажи", and turns
// from text into integers. The old text in the undated row is not kept but becomes missing.
TEST(TimeTrends, SourceYearColumnIsReplaced) {
  Table t = dated_sales({{"2023-05-05"}, {"x"}}, {1, 2});
  t.set_column("Год", Column::texts({{"старый"}, {"год"}}));
  const auto run = run_logged(t, trends_request());
  EXPECT_EQ(run.df.name_texts(), (std::vector<std::string>{"Дата", "Сумма", "Год", "Продажи"}));
  EXPECT_EQ(run.df.column("Год").type(), ColumnType::Int64);
  EXPECT_EQ(run.df.column("Год").missing_mask(), (std::vector<uint8_t>{0, 1}));
}

// Having no usable date is not a failure: both tables are stored with no rows, and no error is
// logged.
TEST(TimeTrends, NoDatedRowsStoresEmptyTables) {
  const auto run = run_logged(dated_sales({{"нет"}, std::nullopt}, {1, 2}), trends_request());
  EXPECT_EQ(run.table("Динамика_по_месяцам").row_count(), 0u);
  EXPECT_EQ(run.table("Динамика_по_годам").row_count(), 0u);
  EXPECT_TRUE(lines_starting(run.log, "Ошибка").empty());
}

// Either condition alone is enough to skip the step: the option is off though a date role is set,
// or the role is empty though the option is on.
TEST(TimeTrends, LeftOutWithoutOptionOrDateColumn) {
  AnalysisRequest off = trends_request();
  off.options.set(AnalysisOption::TimeTrends, false);
  AnalysisRequest no_date = trends_request();
  no_date.roles.date.clear();
  for (const auto& request : {off, no_date}) {
    const auto run = run_logged(dated_sales({{"2024-01-05"}}, {1}), request);
    EXPECT_FALSE(run.has("Динамика_по_месяцам"));
    EXPECT_EQ(run.df.column("Дата").type(), ColumnType::Text)
        << "the date column is left as it was";
    EXPECT_FALSE(run.df.has_column("Год"));
  }
}

TEST(TimeTrends, FailureIsOneLineWithoutPictograph) {
  AnalysisRequest r = trends_request();
  r.roles.date = "Нет такой";
  const auto run = run_logged(dated_sales({{"2024-01-05"}}, {1}), r);
  const auto failures = lines_starting(run.log, "Ошибка при расчёте динамики: ");
  // Matching is at the very start of a line, so a pictograph before the text would leave nothing
  // found. The assertion also guards the access to failures[0] below.
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("Нет такой"), std::string::npos) << failures[0];
  EXPECT_TRUE(stored_among(run, {"Динамика_по_месяцам", "Динамика_по_годам"}).empty());
  // A failed step does not stop the run from completing.
  EXPECT_TRUE(run.outcome().completed);
}

}  // namespace
}  // namespace trelmor::analysis
