/*
 * Checks pivot, which turns the distinct values of one column into new columns and aggregates a
 * value column per row key. Small tables are pivoted, and the names, key order and cells of the
 * result are compared with values worked out by hand.
 */
#include <gtest/gtest.h>

#include "common/table/pivot.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

// The fifth row lacks its month and the seventh its year, so neither 99 may reach a sum. Month 1
// has two rows for 2024: 5 + 2.5 = 7.5. Month 2 has no row for 2023, which gives a missing cell
// and not 0.
TEST(Pivot, YearColumnsWithAbsentCombinationsMissing) {
  const Table t = table_of({
      {"Месяц", Column::int64s({1, 1, 2, 1, 0, 3, 3}, {0, 0, 0, 0, 1, 0, 0})},
      {"Год", Column::int64s({2024, 2023, 2024, 2024, 2023, 2023, 0}, {0, 0, 0, 0, 0, 0, 1})},
      {"Продажи", Column::float64s({5, 10, 7, 2.5, 99, 4, 99})},
  });
  const Table out = pivot(t, "Месяц", "Год", "Продажи", Aggregate::Sum);
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"Месяц", "2023", "2024"}));
  EXPECT_EQ(out.name(1).number, 2023.0);
  EXPECT_TRUE(cells_are(out.column("Месяц"), {I(1), I(2), I(3)}));
  EXPECT_TRUE(cells_are(out.column("2023"), {F(10), NA, F(4)}));
  EXPECT_TRUE(cells_are(out.column("2024"), {F(7.5), F(7), NA}));
}

TEST(Pivot, TextColumnKeysAscendingAndOtherAggregations) {
  const Table t = table_of({
      {"r", Column::texts({{"b"}, {"a"}, {"b"}, {"a"}})},
      {"c", Column::texts({{"Юг"}, {"Север"}, {"Юг"}, {"Юг"}})},
      {"v", Column::int64s({1, 2, 3, 4})},
  });
  const Table out = pivot(t, "r", "c", "v", Aggregate::Mean);
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"r", "Север", "Юг"}));
  EXPECT_FALSE(out.name(1).number.has_value());
  EXPECT_TRUE(cells_are(out.column("r"), {S("a"), S("b")}));
  EXPECT_TRUE(cells_are(out.column("Север"), {F(2), NA}));
  EXPECT_TRUE(cells_are(out.column("Юг"), {F(4), F(2)}));
  // Key "b" has the values 1 and 3 under this column: count 2, and mean 2 above.
  EXPECT_TRUE(cells_are(pivot(t, "r", "c", "v", Aggregate::Count).column("Юг"), {I(1), I(2)}));
}

TEST(Pivot, Errors) {
  const Table t = table_of({
      {"2023", Column::int64s({1})},
      {"Год", Column::int64s({2023})},
      {"v", Column::texts({{"x"}})},
  });
  // The year 2023 would become a column named like the row key column.
  EXPECT_THROW(pivot(t, "2023", "Год", "Год", Aggregate::Sum), TableError);  // name clash
  EXPECT_THROW(pivot(t, "Год", "2023", "v", Aggregate::Sum), TableError);    // text sum
  EXPECT_THROW(pivot(t, "Год", "nope", "2023", Aggregate::Sum), TableError);
}

}  // namespace
}  // namespace trelmor
