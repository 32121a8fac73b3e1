/*
 * Checks the storage rules of Column and the sharing rules of Table. The column tests fix when a
 * changed or added cell forces a wider storage type and how missing rows are marked and filled.
 * The table tests rely on copies and second names sharing a column until one of them changes it,
 * so they look at the untouched side after each change. Reordering rows in place is compared with
 * take_rows, which builds new columns, and is then run on a table long enough to be split into
 * blocks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/table/table.h"

namespace trelmor {
namespace {

TEST(Column, SetCellWidensStorageOnlyWhenNeeded) {
  struct Case {
    Column start;
    Cell value;
    ColumnType expected;
  };
  // A whole number fits Float64 storage and a missing cell fits Bool, so neither changes the type.
  // A fraction widens Int64 to Float64, while text put among numbers, or a number among texts,
  // makes the column Mixed.
  const std::vector<Case> cases = {
      {Column::int64s({1, 2}), Cell{int64_t{5}}, ColumnType::Int64},
      {Column::int64s({1, 2}), Cell{2.5}, ColumnType::Float64},
      {Column::int64s({1, 2}), Cell{std::string("x")}, ColumnType::Mixed},
      {Column::float64s({1.5, 2}), Cell{int64_t{3}}, ColumnType::Float64},
      {Column::texts({{"a"}, {"b"}}), Cell{std::string("c")}, ColumnType::Text},
      {Column::texts({{"a"}, std::nullopt}), Cell{int64_t{0}}, ColumnType::Mixed},
      {Column::bools({1, 0}), Cell{}, ColumnType::Bool},
  };
  for (const auto& c : cases) {
    Column col = c.start;
    col.set_cell(1, c.value);
    EXPECT_EQ(col.type(), c.expected);
    // Setting the whole number 3 in a Float64 column reads back as 3.0, so the comparison has to
    // go by value and not by the cell's type.
    EXPECT_EQ(compare_cells(col.cell(1), c.value), 0);
    EXPECT_EQ(compare_cells(col.cell(0), c.start.cell(0)), 0) << "other cells keep their value";
  }
}

TEST(Column, FloatNanIsMissing) {
  Column c = Column::float64s({1.0, std::nan(""), INFINITY});
  EXPECT_FALSE(c.is_missing(0));
  EXPECT_TRUE(c.is_missing(1));
  EXPECT_FALSE(c.is_missing(2));
  EXPECT_EQ(c.missing_count(), 1u);
}

// A given mask and NaN values both mark missing rows; missing rows hold NaN.
TEST(Column, FloatWithMaskJoinsMaskAndNan) {
  // Row 1 is missing by its NaN and row 2 by its mask. Any non-zero mask byte counts, so 5 is
  // stored as 1, and the 7.0 beneath it is replaced by NaN. Infinity is an ordinary value.
  Column c = Column::float64s({1.0, std::nan(""), 7.0, INFINITY}, {0, 0, 5, 0});
  EXPECT_EQ(c.missing_mask(), (std::vector<uint8_t>{0, 1, 1, 0}));
  EXPECT_TRUE(std::isnan(c.float64_values()[2]));
  EXPECT_EQ(c.float64_values()[3], INFINITY);
  // An empty mask means that none was given; any other mask must have one entry per row.
  EXPECT_EQ(Column::float64s({1.0, 2.0}, {}).missing_count(), 0u);
  EXPECT_THROW(Column::float64s({1.0, 2.0}, {0}), std::invalid_argument);
}

TEST(Column, FromCellsPicksNarrowestStorage) {
  EXPECT_EQ(Column::from_cells({int64_t{1}, Cell{}, int64_t{3}}).type(), ColumnType::Int64);
  EXPECT_EQ(Column::from_cells({int64_t{1}, 2.5}).type(), ColumnType::Float64);
  EXPECT_EQ(Column::from_cells({std::string("a"), Cell{}}).type(), ColumnType::Text);
  EXPECT_EQ(Column::from_cells({DateTime{5}}).type(), ColumnType::DateTime);
  EXPECT_EQ(Column::from_cells({std::string("a"), 1.0}).type(), ColumnType::Mixed);
  // With no value to go by, the type is Float64, the same as ColumnBuilder gives for a column of
  // missing cells.
  EXPECT_EQ(Column::from_cells({Cell{}, Cell{}}).type(), ColumnType::Float64);
}

TEST(Table, CopiesAreIndependent) {
  Table t;
  t.set_column("a", Column::int64s({1, 2, 3}));
  t.set_column("b", Column::texts({{"x"}, {"y"}, {"z"}}));
  Table copy = t;
  copy.mutable_column("a").set_cell(0, int64_t{100});
  copy.mutable_column("b").set_cell(1, std::string("new"));
  EXPECT_EQ(std::get<int64_t>(t.column("a").cell(0)), 1);
  EXPECT_EQ(t.column("b").text_at(1), "y");
  EXPECT_EQ(std::get<int64_t>(copy.column("a").cell(0)), 100);
  EXPECT_EQ(copy.column("b").text_at(1), "new");
  // The copy's new text must go into a dictionary of its own; adding it to the shared one would
  // make this 4.
  EXPECT_EQ(t.column("b").dictionary().size(), 3u) << "the shared dictionary is not changed";
}

TEST(Table, SetColumnReplacesInPlaceAndChecksLength) {
  Table t;
  t.set_column("a", Column::int64s({1, 2}));
  t.set_column("b", Column::int64s({3, 4}));
  // A name that exists keeps its position, so "a" stays first although its type changes.
  t.set_column("a", Column::float64s({0.5, 1.5}));
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(t.column(0).type(), ColumnType::Float64);
  // The table already has two rows, so a column of one is refused.
  EXPECT_THROW(t.set_column("c", Column::int64s({1})), TableError);
  EXPECT_THROW((void)t.column("zzz"), TableError);
}

TEST(Table, TakeRowsKeepsOrderAndRepeats) {
  Table t;
  t.set_column("a", Column::texts({{"x"}, std::nullopt, {"z"}}));
  const std::vector<uint32_t> rows = {2, 0, 2, 1};
  Table r = t.take_rows(rows);
  ASSERT_EQ(r.row_count(), 4u);
  EXPECT_EQ(r.column("a").text_at(0), "z");
  EXPECT_EQ(r.column("a").text_at(1), "x");
  EXPECT_TRUE(r.column("a").is_missing(3));
}

// Reordering in place gives exactly what taking the same rows gives, for every storage
// kind, missing cells included; a copy that shares a column keeps its own rows.
TEST(Table, PermuteRowsMatchesTakeRowsAndLeavesCopiesAlone) {
  Table t;
  // Row 1 is given 11 but marked missing; the last check of this test finds 0 there, the
  // placeholder of a missing whole number.
  t.set_column("i", Column::int64s({10, 11, 12, 13, 14}, {0, 1, 0, 0, 0}));
  t.set_column("f", Column::float64s({0.5, NAN, 2.5, 3.5, 4.5}));
  t.set_column("b", Column::bools({1, 0, 1, 0, 1}));
  t.set_column("s", Column::texts({{"a"}, {"b"}, std::nullopt, {"d"}, {"e"}}));
  t.set_column("d", Column::datetimes({5, 4, 3, 2, 1}));
  t.set_column("m", Column::mixed({Cell{int64_t{1}}, Cell{std::string("x")}, Cell{}, Cell{2.5},
                                   Cell{DateTime{7}}}));
  // Second columns of a kind, apart from the first: their spare arrays are passed on.
  t.set_column("f2", Column::float64s({9.5, 8.5, NAN, 6.5, 5.5}));
  t.set_column("s2", Column::texts({{"v"}, std::nullopt, {"x"}, {"y"}, {"z"}}));
  t.set_column("i2", Column::int64s({20, 21, 22, 23, 24}, {0, 0, 0, 1, 0}));
  struct Case {
    std::vector<uint32_t> order;
    size_t keep;
  };
  // The order always names every row, even when fewer are kept: {1, 2, 3, 4, 0} with 4 kept drops
  // row 0, and keeping 0 leaves an empty table with its columns and types.
  const Case cases[] = {
      {{4, 3, 2, 1, 0}, 5}, {{1, 2, 3, 4, 0}, 4}, {{0, 2, 4, 1, 3}, 3}, {{0, 1, 2, 3, 4}, 0}};
  for (const Case& c : cases) {
    const Table expected = t.take_rows(std::span<const uint32_t>(c.order).first(c.keep));
    Table permuted = t;  // every column shared: copied, the original untouched
    permuted.permute_rows(c.order, c.keep);
    Table alone = t.take_rows(std::vector<uint32_t>{0, 1, 2, 3, 4});  // columns of its own
    alone.permute_rows(c.order, c.keep);
    for (const Table* result : {&permuted, &alone}) {
      ASSERT_EQ(result->row_count(), c.keep);
      for (size_t col = 0; col < t.column_count(); ++col) {
        EXPECT_EQ(result->column(col).type(), t.column(col).type());
        for (size_t r = 0; r < c.keep; ++r)
          EXPECT_EQ(compare_cells(result->column(col).cell(r), expected.column(col).cell(r)), 0)
              << t.name(col).text << " row " << r;
        EXPECT_EQ(result->column(col).missing_mask(), expected.column(col).missing_mask());
      }
    }
    // The copies that shared these columns have been reordered by now, and the original must still
    // have its first order.
    EXPECT_EQ(t.column("i").int64_values(), (std::vector<int64_t>{10, 0, 12, 13, 14}));
  }
}

// A column shared under a second name is one column until a change through either name,
// which copies it first; reordering and taking rows keep the two names on one column.
TEST(Table, SharedColumnIsCopiedBeforeAChangeAndStaysSharedWhenReordered) {
  Table t;
  t.set_column("price", Column::float64s({1.5, NAN, 3.5, 4.5}));
  t.set_column("qty", Column::int64s({1, 2, 3, 4}));
  t.share_column("_Price", "price");
  t.share_column("qty", "price");  // an existing name keeps its place
  EXPECT_EQ(t.name_texts(), (std::vector<std::string>{"price", "qty", "_Price"}));
  // Addresses are compared because equal values would not show whether the column had been
  // duplicated.
  EXPECT_EQ(&t.column("_Price"), &t.column("price"));
  EXPECT_THROW(t.share_column("x", "absent"), TableError);

  Table changed = t;
  changed.mutable_column("_Price").set_cell(0, 100.0);
  EXPECT_EQ(changed.column("price").float64_values()[0], 1.5) << "the other name keeps its value";
  EXPECT_EQ(changed.column("_Price").float64_values()[0], 100.0);
  EXPECT_EQ(t.column("_Price").float64_values()[0], 1.5);

  // The first three entries pick 4.5, 1.5 and 3.5. Row 1, the missing one, comes last and is cut
  // off, so no missing mark may remain.
  const std::vector<uint32_t> order = {3, 0, 2, 1};
  const Table taken = t.take_rows(std::span<const uint32_t>(order).first(3));
  Table alone = t.take_rows(std::vector<uint32_t>{0, 1, 2, 3});  // columns of its own
  Table copy = t;                                                // columns shared with t
  alone.permute_rows(order, 3);
  copy.permute_rows(order, 3);
  // The casts give the three pointers one type, as the list in the loop needs: taken is const and
  // the other two tables are not.
  for (const Table* result :
       {&taken, static_cast<const Table*>(&alone), static_cast<const Table*>(&copy)}) {
    // Three names lead to one column, which must be reordered once. Doing it once per name would
    // apply the order again to rows already moved.
    EXPECT_EQ(&result->column("_Price"), &result->column("price"));
    EXPECT_EQ(&result->column("qty"), &result->column("price"));
    EXPECT_EQ(result->column("price").float64_values(), (std::vector<double>{4.5, 1.5, 3.5}));
    EXPECT_EQ(result->column("price").missing_mask(), (std::vector<uint8_t>{0, 0, 0}));
  }
  EXPECT_TRUE(t.column("price").is_missing(1)) << "the original keeps its rows";
  EXPECT_EQ(t.row_count(), 4u);
}

// A column of millions of rows is reordered in blocks on the worker pool: each row lands
// where the order puts it, across the blocks' edges and in the last, partial block.
TEST(Table, PermuteRowsOfALongTableMovesEveryRow) {
  constexpr uint32_t kRows = 2'500'003;  // gcd with the stride below is 1
  std::vector<int64_t> values(kRows);
  std::vector<uint8_t> missing(kRows, 0);
  for (uint32_t r = 0; r < kRows; ++r) {
    // Each value is its own row number, so after the move a cell tells which row it came from.
    values[r] = r;
    missing[r] = r % 3 == 0;
  }
  Table t;
  t.set_column("i", Column::int64s(std::move(values), std::move(missing)));
  std::vector<uint32_t> order(kRows);
  // With no common factor, the stride visits each row exactly once, in jumps: k = 316 gives
  // 2,502,404, which wraps to row 2401. The product reaches almost 20 billion, too much for 32
  // bits, hence the 64-bit k.
  for (uint64_t k = 0; k < kRows; ++k) order[k] = static_cast<uint32_t>(k * 7919 % kRows);
  const size_t keep = kRows - 5;
  t.permute_rows(order, keep);
  ASSERT_EQ(t.row_count(), keep);
  const Column& moved = t.column("i");
  // Mismatches are counted and checked once, which avoids millions of separate expectations and a
  // flood of messages if the order goes wrong.
  size_t wrong = 0;
  for (size_t k = 0; k < keep; ++k) {
    const bool was_missing = order[k] % 3 == 0;
    // The value is compared only where the row was present, since a missing row holds a
    // placeholder.
    wrong += moved.is_missing(k) != was_missing ||
             (!was_missing && moved.int64_values()[k] != static_cast<int64_t>(order[k]));
  }
  EXPECT_EQ(wrong, 0u);
}

TEST(Table, PermuteRowsRefusesAnOrderThatIsNoPermutation) {
  Table t;
  t.set_column("i", Column::int64s({1, 2, 3}));
  // In turn: too few rows, row 0 twice with row 2 left out, and row 3, which a table of three rows
  // doesn't have.
  const std::vector<std::vector<uint32_t>> orders = {{0, 1}, {0, 0, 1}, {0, 1, 3}};
  for (const auto& order : orders) {
    EXPECT_THROW(t.permute_rows(order, 2), TableError);
    // A refused order must leave the rows as they were, so the check has to come before anything
    // is moved.
    EXPECT_EQ(t.column("i").int64_values(), (std::vector<int64_t>{1, 2, 3}));
  }
  // The order is valid here, but four rows can't be kept out of three.
  EXPECT_THROW(t.permute_rows(std::vector<uint32_t>{0, 1, 2}, 4), TableError);
}

}  // namespace
}  // namespace trelmor
