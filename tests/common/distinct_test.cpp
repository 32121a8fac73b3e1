/*
 * Checks how distinct values are collected and how cells compare for equality. distinct_values()
 * must keep the first occurrence of each value, in order, and fold missing cells into one. Yet
 * cells_equal() and rows_equal_to() treat missing as equal to nothing, itself included. A large
 * random column is compared with a plain set-based reference.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "common/table/distinct.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

TEST(Distinct, FirstOccurrenceOrderWithOneMissing) {
  struct Case {
    Column input;
    std::vector<Cell> expected;
  };
  // In int64s() a 1 in the second list marks the row missing, whatever number stands there. In the
  // mixed case 1, 1.0 and true are one value, kept as the int64 seen first, while the text "1"
  // stays apart.
  const std::vector<Case> cases = {
      {Column::int64s({3, 0, 1, 3, 0, 2}, {0, 1, 0, 0, 1, 0}), {I(3), NA, I(1), I(2)}},
      {Column::texts({std::nullopt, {"б"}, {"а"}, std::nullopt, {"б"}}), {NA, S("б"), S("а")}},
      {Column::float64s({0.0, -0.0, 2.5, 2.5}), {F(0.0), F(2.5)}},
      {Column::mixed({I(1), F(1.0), S("1"), NA, B(true)}), {I(1), S("1"), NA}},
      {Column::int64s({}), {}},
  };
  for (const auto& c : cases) {
    const Column out = distinct_values(c.input);
    EXPECT_TRUE(cells_are(out, c.expected));
    EXPECT_EQ(out.type(), c.input.type());
  }
}

TEST(Distinct, MissingEqualsNothing) {
  struct Case {
    Cell a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {NA, NA, false},
      {NA, I(1), false},
      {I(1), F(1.0), true},
      {S("a"), S("a"), true},
      {I(1), S("1"), false},
      {F(NAN), F(NAN), false},
      {D(2024, 1, 1), D(2024, 1, 1), true},
      {D(1970, 1, 1), I(0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cells_equal(c.a, c.b), c.equal) << show(c.a) << " vs " << show(c.b);
}

TEST(Distinct, RowsEqualToAValue) {
  const Column text = Column::texts({{"a"}, std::nullopt, {"b"}, {"a"}});
  EXPECT_EQ(rows_equal_to(text, S("a")), (std::vector<uint8_t>{1, 0, 0, 1}));
  EXPECT_EQ(rows_equal_to(text, NA), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(rows_equal_to(text, S("zzz")), (std::vector<uint8_t>{0, 0, 0, 0}));
  const Column ints = Column::int64s({2, 0, 3}, {0, 1, 0});
  // Numbers match across types, so 2.0 finds the int64 2.
  EXPECT_EQ(rows_equal_to(ints, F(2.0)), (std::vector<uint8_t>{1, 0, 0}));
  EXPECT_EQ(rows_equal_to(ints, NA), (std::vector<uint8_t>{0, 0, 0}));
}

}  // namespace
}  // namespace trelmor

namespace trelmor {
namespace {

// Mostly distinct values are coded by sorting rather than hashing; first-occurrence order
// must not change.
TEST(Distinct, ManyDistinctValuesKeepFirstOccurrenceOrder) {
  // The fixed seed repeats the same data on each run.
  std::mt19937_64 rng(5);
  const size_t n = 30000;
  std::vector<double> values(n);
  // Quarters are exact in double, and 25000 possible values over 30000 rows guarantee repeats.
  for (auto& v : values) v = static_cast<double>(rng() % 25000) / 4.0 - 3000.0;
  values[100] = NAN;
  std::vector<double> expected;
  std::set<double> seen;
  bool missing_seen = false;
  for (double v : values) {
    // NaN has no place in a std::set's ordering, so it is tracked by a flag.
    if (std::isnan(v)) {
      if (!missing_seen) expected.push_back(v);
      missing_seen = true;
    } else if (seen.insert(v).second) {
      expected.push_back(v);
    }
  }
  const Column out = distinct_values(Column::float64s(values));
  std::vector<Cell> expected_cells;
  for (double v : expected) expected_cells.push_back(std::isnan(v) ? NA : F(v));
  EXPECT_TRUE(cells_are(out, expected_cells));
}

}  // namespace
}  // namespace trelmor
