/*
 * Checks how to_numeric and to_datetime turn whole columns into numbers and date-times. The first
 * two tests run tables of small columns through one conversion each and compare the result's
 * storage type and cells with values written by hand. A cell that can't be read becomes missing
 * instead of raising an error. The last test feeds both conversions a column whose dictionary
 * holds more texts than its rows use.
 */
#include <gtest/gtest.h>

#include "common/table/coercion.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

TEST(Coercion, ToNumericReadsNumbersAndDropsTheRest) {
  struct Case {
    const char* what;
    Column input;
    ColumnType type;
    std::vector<Cell> expected;
  };
  // The expected type follows the values that could be read: "12" and " -3 " are whole, so that
  // column is Int64, while "1.5" among the texts makes the column Float64 and "12" becomes 12.0.
  // With nothing readable the type is Float64.
  const std::vector<Case> cases = {
      {"int64 stays", Column::int64s({3, 0}, {0, 1}), ColumnType::Int64, {I(3), NA}},
      {"float64 stays", Column::float64s({2.0, NAN}), ColumnType::Float64, {F(2.0), NA}},
      {"bool to 1/0", Column::bools({1, 0, 1}, {0, 0, 1}), ColumnType::Int64, {I(1), I(0), NA}},
      {"whole texts",
       Column::texts({{"12"}, {" -3 "}, {"x"}, std::nullopt}),
       ColumnType::Int64,
       {I(12), I(-3), NA, NA}},
      {"fractional texts",
       Column::texts({{"12"}, {"1.5"}, {"1e3"}, {"1,5"}, {"inf"}}),
       ColumnType::Float64,
       {F(12), F(1.5), F(1000), NA, NA}},
      {"no number at all", Column::texts({{"a"}, {"b"}}), ColumnType::Float64, {NA, NA}},
      {"date-times", Column::datetimes({5, 6}), ColumnType::Float64, {NA, NA}},
      {"mixed cell by cell",
       Column::mixed({I(1), B(true), S("4"), D(2024, 1, 1), S("z"), NA}),
       ColumnType::Int64,
       {I(1), I(1), I(4), NA, NA, NA}},
      {"mixed with a float cell",
       Column::mixed({I(1), F(2.0), S("x")}),
       ColumnType::Float64,
       {F(1), F(2), NA}},
  };
  for (const auto& c : cases) {
    const Column out = to_numeric(c.input);
    EXPECT_EQ(out.type(), c.type) << c.what;
    EXPECT_TRUE(cells_are(out, c.expected)) << c.what;
  }
}

TEST(Coercion, ToDatetimeReadsDatesAndDropsTheRest) {
  struct Case {
    const char* what;
    Column input;
    std::vector<Cell> expected;
  };
  // "05.01.2024 10:30" is read day first, as 5 January, but "1/2/2024" month first, as 2 January.
  // Plain numbers are not taken for dates, so 45000 becomes missing.
  const std::vector<Case> cases = {
      {"date-times stay",
       Column::datetimes({at(2024, 1, 2).micros, 0}, {0, 1}),
       {D(2024, 1, 2), NA}},
      {"texts",
       Column::texts({{"2024-01-05"}, {"bad"}, std::nullopt, {"05.01.2024 10:30"}, {"2024-01-05"}}),
       {D(2024, 1, 5), NA, NA, D(2024, 1, 5, 10, 30), D(2024, 1, 5)}},
      {"numbers", Column::int64s({45000, 1}), {NA, NA}},
      {"true/false", Column::bools({1}), {NA}},
      {"mixed cell by cell",
       Column::mixed({D(2023, 12, 31), S("1/2/2024"), I(5), S("x"), NA}),
       {D(2023, 12, 31), D(2024, 1, 2), NA, NA, NA}},
  };
  for (const auto& c : cases) {
    const Column out = to_datetime(c.input);
    EXPECT_EQ(out.type(), ColumnType::DateTime) << c.what;
    EXPECT_TRUE(cells_are(out, c.expected)) << c.what;
  }
}

TEST(Coercion, TextCoercionIgnoresUnusedDictionaryEntries) {
  // A filtered column still shares its source's dictionary, with entries no row uses.
  const Column source = Column::texts({{"1.5"}, {"7"}, {"2024-01-01"}});
  const std::vector<uint32_t> keep = {1};
  const Column only_seven = source.take(keep);
  // If the unused "1.5" were counted, this would be Float64.
  EXPECT_EQ(to_numeric(only_seven).type(), ColumnType::Int64);
  EXPECT_TRUE(cells_are(to_datetime(only_seven), {NA}));
}

}  // namespace
}  // namespace trelmor
