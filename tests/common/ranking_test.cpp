/*
 * Checks n_largest, n_smallest and sort_by through the row order they produce. Small tables pin
 * down ties, missing values, several keys and mixed types. A last test sorts 20000 random rows and
 * compares the result with std::stable_sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/table/ranking.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

// In these tables the id is the row's original position, so the ids of a result show which rows
// came out and in what order.
std::vector<int64_t> ids(const Table& t) { return t.column("id").int64_values(); }

// Among the integers, 7 stands in rows 1, 3 and 6 and 5 in rows 0 and 5, so the five largest are
// 1, 3, 6, 0, 5. Row 2 holds a 0 marked missing, so the smallest is the 3 in row 4. NaN counts as
// missing too.
TEST(Ranking, NLargestAndSmallestTakeEarlierRowsAmongEquals) {
  const Table ints = table_of({
      {"id", Column::int64s({0, 1, 2, 3, 4, 5, 6})},
      {"v", Column::int64s({5, 7, 0, 7, 3, 5, 7}, {0, 0, 1, 0, 0, 0, 0})},
  });
  const Table floats = table_of({
      {"id", Column::int64s({0, 1, 2, 3, 4})},
      {"v", Column::float64s({-0.0, INFINITY, NAN, 0.0, -1.5})},
  });
  struct Case {
    const Table* table;
    bool largest;
    size_t n;
    std::vector<int64_t> expected;
  };
  const std::vector<Case> cases = {
      {&ints, true, 3, {1, 3, 6}},
      {&ints, true, 5, {1, 3, 6, 0, 5}},
      {&ints, false, 2, {4, 0}},
      {&ints, false, 3, {4, 0, 5}},
      {&ints, true, 100, {1, 3, 6, 0, 5, 4}},  // missing never selected
      {&ints, true, 0, {}},
      {&floats, true, 2, {1, 0}},  // -0 equals 0: the earlier row first
      {&floats, false, 4, {4, 0, 3, 1}},
  };
  for (const auto& c : cases) {
    const Table out = c.largest ? n_largest(*c.table, c.n, "v") : n_smallest(*c.table, c.n, "v");
    EXPECT_EQ(ids(out), c.expected) << (c.largest ? "largest " : "smallest ") << c.n;
  }
}

TEST(Ranking, NLargestNeedsANumberColumn) {
  const Table t = table_of({{"v", Column::texts({{"a"}})}});
  EXPECT_THROW(n_largest(t, 1, "v"), TableError);
  EXPECT_THROW(n_smallest(t, 1, "nope"), TableError);
}

// Descending order is not ascending order reversed: equal rows keep their input order and missing
// rows stay last. By v descending, the 2s come as rows 0, 3, the 1s as 2, 5, then row 6, then the
// NaN rows 1, 4.
TEST(Ranking, SortIsStableWithMissingLastInBothDirections) {
  const Table t = table_of({
      {"id", Column::int64s({0, 1, 2, 3, 4, 5, 6})},
      {"v", Column::float64s({2, NAN, 1, 2, NAN, 1, -3})},
      {"cat", Column::texts({{"б"}, {"а"}, std::nullopt, {"а"}, {"Я"}, {"а"}, {"б"}})},
  });
  struct Case {
    std::vector<SortKey> keys;
    std::vector<int64_t> expected;
  };
  // A later key decides only among rows equal in the earlier ones. With cat ascending and v
  // descending, rows 1, 3 and 5 share a cat and hold NaN, 2 and 1, so they come out as 3, 5, 1.
  const std::vector<Case> cases = {
      {{{"v", true}}, {6, 2, 5, 0, 3, 1, 4}},
      {{{"v", false}}, {0, 3, 2, 5, 6, 1, 4}},
      {{{"cat", true}}, {4, 1, 3, 5, 0, 6, 2}},
      {{{"cat", false}}, {0, 6, 1, 3, 5, 4, 2}},
      {{{"cat", true}, {"v", false}}, {4, 3, 5, 1, 0, 6, 2}},
      {{{"cat", false}, {"v", true}}, {6, 0, 5, 3, 1, 4, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(sort_by(t, c.keys)), c.expected);
  EXPECT_EQ(ids(sort_by(t, "v", false)), (std::vector<int64_t>{0, 3, 2, 5, 6, 1, 4}));
  EXPECT_THROW(sort_by(t, "nope"), TableError);
}

// Numbers come first, by value whether integer or float (1 before 1.5), then dates, then text.
// Descending turns this round, but the missing cell stays last.
TEST(Ranking, SortsMixedColumnsInCellOrder) {
  const Table t = table_of({
      {"id", Column::int64s({0, 1, 2, 3, 4})},
      {"v", Column::mixed({S("b"), NA, D(2024, 1, 1), F(1.5), I(1)})},
  });
  EXPECT_EQ(ids(sort_by(t, "v")), (std::vector<int64_t>{4, 3, 2, 0, 1}));
  EXPECT_EQ(ids(sort_by(t, "v", false)), (std::vector<int64_t>{0, 2, 3, 4, 1}));
}

}  // namespace
}  // namespace trelmor

namespace trelmor {
namespace {

// Many distinct values take the radix-sort path; the result must match a comparison sort,
// including negative numbers, -0.0, infinities and the int64 extremes.
TEST(Ranking, ManyDistinctValuesMatchAComparisonSort) {
  std::mt19937_64 rng(11);
  const size_t n = 20000;
  std::vector<double> floats(n);
  std::vector<int64_t> ints(n);
  std::vector<uint8_t> int_missing(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // Steps of 0.01 from -10000.00 to 9999.99, so values of both signs occur.
    floats[i] = static_cast<double>(static_cast<int64_t>(rng() % 2'000'000) - 1'000'000) / 100.0;
    ints[i] = static_cast<int64_t>(rng());
    int_missing[i] = rng() % 10 == 0;
  }
  // Set after the random fill, which would overwrite them. ints[10] repeats ints[11] to put one
  // value in two rows.
  floats[3] = -0.0, floats[4] = 0.0, floats[5] = INFINITY, floats[6] = -INFINITY, floats[7] = NAN;
  ints[8] = INT64_MIN, ints[9] = INT64_MAX, ints[10] = ints[11];
  std::vector<int64_t> positions(n);
  for (size_t i = 0; i < n; ++i) positions[i] = static_cast<int64_t>(i);
  const Table t = table_of({{"id", Column::int64s(positions)},
                            {"f", Column::float64s(floats)},
                            {"i", Column::int64s(ints, int_missing)}});

  for (bool ascending : {true, false}) {
    auto reference = [&](auto value_of, auto missing) {
      std::vector<int64_t> order = positions;
      std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        // A present row goes before a missing one, and two missing rows count as equal and keep
        // their order. This also keeps NaN away from <, where it would break the ordering that
        // stable_sort requires.
        if (missing(a) || missing(b)) return !missing(a) && missing(b);
        // Descending swaps the operands; negating the result instead would make equal values each
        // come before the other.
        return ascending ? value_of(a) < value_of(b) : value_of(b) < value_of(a);
      });
      return order;
    };
    EXPECT_EQ(ids(sort_by(t, "f", ascending)),
              reference([&](int64_t r) { return floats[r]; },
                        [&](int64_t r) { return std::isnan(floats[r]); }));
    EXPECT_EQ(ids(sort_by(t, "i", ascending)),
              reference([&](int64_t r) { return ints[r]; },
                        [&](int64_t r) { return int_missing[r] != 0; }));
  }
}

}  // namespace
}  // namespace trelmor
