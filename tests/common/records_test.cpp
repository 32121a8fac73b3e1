/*
 * Checks table_from_records, which builds a table from records that may each name different
 * columns. Columns appear as the records first mention them, and a record without a given column
 * leaves a missing cell there.
 */
#include <gtest/gtest.h>

#include "common/table/records.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

// The third record has no fields but still takes a row, with every cell missing.
TEST(Records, ColumnsInOrderOfFirstOccurrence) {
  const std::vector<Record> records = {
      {{"a", I(1)}, {"b", S("x")}},
      {{"c", F(2.5)}, {"a", I(3)}},
      {},
      {{"b", S("y")}, {ColumnName::numeric(2024), I(9)}},
  };
  const Table t = table_from_records(records);
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"a", "b", "c", "2024"}));
  EXPECT_EQ(t.row_count(), 4u);
  EXPECT_TRUE(cells_are(t.column("a"), {I(1), I(3), NA, NA}));
  EXPECT_TRUE(cells_are(t.column("b"), {S("x"), NA, NA, S("y")}));
  EXPECT_TRUE(cells_are(t.column("c"), {NA, F(2.5), NA, NA}));
  EXPECT_EQ(t.column("b").type(), ColumnType::Text);
  EXPECT_EQ(t.name(3).number, 2024.0) << "a numeric name keeps its number";
}

TEST(Records, ColumnTypesFollowTheirCells) {
  const Table t =
      table_from_records({Record{{"m", I(1)}, {"n", NA}}, Record{{"m", S("x")}, {"n", NA}}});
  EXPECT_EQ(t.column("m").type(), ColumnType::Mixed);
  // With nothing but missing cells to go by, the column becomes Float64.
  EXPECT_EQ(t.column("n").type(), ColumnType::Float64);
}

TEST(Records, EdgeCases) {
  EXPECT_TRUE(table_from_records({}).empty());
  EXPECT_TRUE(table_from_records(std::vector<Record>(2)).empty());
  // A name given twice in one record is an error; neither value silently wins.
  EXPECT_THROW(table_from_records({Record{{"a", I(1)}, {"a", I(2)}}}), TableError);
}

}  // namespace
}  // namespace trelmor
