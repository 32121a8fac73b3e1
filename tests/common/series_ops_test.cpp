/*
 * Checks a percentage change against the previous row and an average over the last three rows,
 * each table-driven: a column goes in, and the result is compared cell by cell through the shared
 * fixtures.
 */
#include <gtest/gtest.h>

#include "common/table/series_ops.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

TEST(SeriesOps, PctChangeRules) {
  struct Case {
    const char* what;
    Column input;
    std::vector<Cell> expected;
  };
  const double inf = INFINITY;
  // The first expectation repeats the arithmetic because cells are compared exactly: 110 after 100
  // gives 10.000000000000009, not 10. After a zero, 5 gives inf, -4 gives -inf and another 0 gives
  // NA.
  const std::vector<Case> cases = {
      {"floating point, zero and missing rules",
       Column::float64s({100, 110, 0, 5, 0, 0, -4, NAN, 3}),
       {NA, F((110.0 / 100.0 - 1) * 100), F(-100), F(inf), F(-100), NA, F(-inf), NA, NA}},
      {"negative previous value", Column::int64s({-50, 25}), {NA, F(-150)}},
      {"one row", Column::int64s({7}), {NA}},
      {"no rows", Column::float64s({}), {}},
  };
  for (const auto& c : cases) {
    const Column out = pct_change(c.input);
    EXPECT_EQ(out.type(), ColumnType::Float64) << c.what;
    EXPECT_TRUE(cells_are(out, c.expected)) << c.what;
  }
}

TEST(SeriesOps, MovingAverageOverPresentValues) {
  struct Case {
    Column input;
    std::vector<Cell> expected;
  };
  // Missing rows keep their place in the window but not in the divisor: 2, NAN, NAN averages to 2,
  // and three missing rows give NA.
  const std::vector<Case> cases = {
      {Column::float64s({1, 2, 6, 10}), {F(1), F(1.5), F(3), F(6)}},
      {Column::float64s({NAN, 2, NAN, NAN, NAN, 4, 6, 8}),
       {NA, F(2), F(2), F(2), NA, F(4), F(5), F(6)}},
      {Column::int64s({3, 0}, {0, 1}), {F(3), F(3)}},
  };
  for (const auto& c : cases) EXPECT_TRUE(cells_are(moving_average_3(c.input), c.expected));
}

TEST(SeriesOps, NeedNumberColumns) {
  EXPECT_THROW(pct_change(Column::texts({{"1"}})), TableError);
  EXPECT_THROW(moving_average_3(Column::datetimes({1})), TableError);
  EXPECT_THROW(pct_change(Column::mixed({I(1), S("x")})), TableError);
  EXPECT_TRUE(cells_are(pct_change(Column::mixed({I(2), F(3.0)})), {NA, F(50)}));
}

}  // namespace
}  // namespace trelmor
