/*
 * Checks left_join on one key column: left rows keep their order, are repeated for each match on
 * the right, and stay with missing cells where there is none. The cases cover text keys with
 * separate or shared dictionaries, keys of different number types, clashing column names and an
 * empty right table.
 */
#include <gtest/gtest.h>

#include "common/table/aggregation.h"
#include "common/table/join.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

TEST(Join, KeepsLeftOrderAndRepeatsForEveryMatch) {
  const Table left = table_of({
      {"k", Column::texts({{"a"}, {"b"}, std::nullopt, {"c"}, {"a"}})},
      {"l", Column::int64s({0, 1, 2, 3, 4})},
  });
  // Built separately: its dictionary numbers the texts differently.
  const Table right = table_of({
      {"k", Column::texts({{"d"}, {"c"}, {"a"}, std::nullopt, {"a"}})},
      {"r", Column::float64s({10, 11, 12, 13, 14})},
  });
  // "a" matches right rows 2 and 4, so each left "a" yields two rows, with 12 and then 14. A
  // missing key matches nothing, not even the missing key on the right, so 13 never appears.
  const Table out = left_join(left, right, "k");
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"k", "l", "r"}));
  EXPECT_TRUE(cells_are(out.column("k"), {S("a"), S("a"), S("b"), NA, S("c"), S("a"), S("a")}));
  EXPECT_TRUE(cells_are(out.column("l"), {I(0), I(0), I(1), I(2), I(3), I(4), I(4)}));
  EXPECT_TRUE(cells_are(out.column("r"), {F(12), F(14), NA, NA, F(11), F(12), F(14)}));
}

TEST(Join, GroupStatisticsJoinBackOntoTheirRows) {
  // The statistics' key column shares the rows' dictionary.
  const Table rows = table_of({
      {"Товар", Column::texts({{"б"}, {"а"}, std::nullopt, {"б"}})},
      {"Продажи", Column::int64s({1, 2, 3, 4})},
  });
  // One row per key, so joining back cannot multiply rows: "б" gets 1 + 4 = 5 in both its rows.
  // The row without a key was in no group; it stays, with a missing total.
  const Table stats = group_by(rows, {"Товар"}, {{"Продажи", Aggregate::Sum, "Итого"}});
  const Table out = left_join(rows, stats, "Товар");
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"Товар", "Продажи", "Итого"}));
  EXPECT_TRUE(cells_are(out.column("Итого"), {I(5), I(2), NA, I(5)}));
}

TEST(Join, KeysMeetByValueAcrossNumberTypes) {
  struct Case {
    Column left_key, right_key;
    std::vector<Cell> expected;
  };
  // Numbers meet by value, 1 with 1.0, but the text "1" does not meet the number 1.
  const std::vector<Case> cases = {
      {Column::int64s({1, 2, 3}), Column::float64s({3.0, 1.0, 2.5}), {I(1), NA, I(0)}},
      {Column::float64s({2.0, 2.5}), Column::int64s({2, 5}), {I(0), NA}},
      {Column::mixed({S("1"), I(1)}), Column::int64s({1}), {NA, I(0)}},
      {Column::datetimes({at(2024, 1, 1).micros}),
       Column::datetimes({0, at(2024, 1, 1).micros}),
       {I(1)}},
  };
  for (const auto& c : cases) {
    std::vector<int64_t> positions(c.right_key.size());
    // Each right row carries its own index, so the expected cells say which right row was matched.
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int64_t>(i);
    const Table out =
        left_join(table_of({{"k", c.left_key}}),
                  table_of({{"k", c.right_key}, {"pos", Column::int64s(positions)}}), "k");
    EXPECT_TRUE(cells_are(out.column("pos"), c.expected));
    EXPECT_EQ(out.column("k").type(), c.left_key.type()) << "the key comes from the left";
  }
}

TEST(Join, SuffixesClashingNames) {
  const Table left = table_of(
      {{"k", Column::int64s({1})}, {"v", Column::int64s({5})}, {"a", Column::int64s({6})}});
  const Table right = table_of(
      {{"v", Column::int64s({7})}, {"k", Column::int64s({1})}, {"b", Column::int64s({8})}});
  // Only names on both sides get a suffix, _x on the left and _y on the right. The right key
  // column is dropped wherever it stands.
  const Table out = left_join(left, right, "k");
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"k", "v_x", "a", "v_y", "b"}));
  EXPECT_TRUE(cells_are(out.column("v_y"), {I(7)}));

  const Table clash = table_of(
      {{"k", Column::int64s({1})}, {"v", Column::int64s({5})}, {"v_x", Column::int64s({6})}});
  // Renaming v to v_x would collide with the v_x already there, so the join is refused. The next
  // call fails because the right table has no column "a".
  EXPECT_THROW(left_join(clash, right, "k"), TableError);
  EXPECT_THROW(left_join(left, right, "a"), TableError);
}

TEST(Join, EmptyRightTableGivesMissingCells) {
  const Table left = table_of({{"k", Column::texts({{"a"}, {"b"}})}});
  // Filtering out the only row leaves an empty table whose columns still have types, so r must
  // come out as Text though all its cells are missing.
  const Table right =
      table_of({{"k", Column::texts({{"a"}})}, {"r", Column::texts({{"x"}})}}).filter_rows({0});
  const Table out = left_join(left, right, "k");
  EXPECT_TRUE(cells_are(out.column("r"), {NA, NA}));
  EXPECT_EQ(out.column("r").type(), ColumnType::Text);
}

}  // namespace
}  // namespace trelmor
