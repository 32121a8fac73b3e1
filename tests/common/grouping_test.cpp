/*
 * Checks how rows are split into groups by key columns and how a value column is then reduced to
 * one cell per group. group_rows gives each row a group number, and aggregate, GroupAggregates and
 * group_by build on that. Groups are numbered in ascending key order, so expected cells are listed
 * in that order throughout. Two small shared samples, one of floats and one of integers, serve
 * several of the aggregation tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "common/table/aggregation.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

// Expected group number of a row whose key is missing; such a row belongs to no group.
constexpr uint32_t X = kNoGroup;

TEST(Grouping, KeysAscendingAndMissingKeysLeftOut) {
  // The position of a cell in keys is the group number that group_of_row refers to.
  struct Case {
    const char* what;
    Column key;
    std::vector<uint32_t> group_of_row;
    std::vector<Cell> keys;
  };
  // In the first case the distinct values 1, 1.5 and 2 become groups 0, 1 and 2, so the rows 2,
  // 1.5, 1, 1.0, missing, 2.0 read 2, 1, 0, 0, X, 2. Where equal keys are spelled differently, the
  // expected key is written as in the group's first row: I(1) comes before F(1.0), and -0.0 before
  // 0.0.
  const std::vector<Case> cases = {
      {"int and float keys meet by value",
       Column::mixed({I(2), F(1.5), I(1), F(1.0), NA, F(2.0)}),
       {2, 1, 0, 0, X, 2},
       {I(1), F(1.5), I(2)}},
      {"float keys, -0 is 0",
       Column::float64s({0.5, -0.0, NAN, 0.0, -2}),
       {2, 1, X, 1, 0},
       {F(-2), F(-0.0), F(0.5)}},
      // Code point order, not Russian collation: Ё (U+0401) < Б < Я < б.
      {"texts by code point",
       Column::texts({{"Яблоко"},
                      {"банан"},
                      {"Банан"},
                      {"apple"},
                      {"Zeta"},
                      std::nullopt,
                      {"Ёж"},
                      {"Банан"}}),
       {4, 5, 3, 1, 0, X, 2, 3},
       {S("Zeta"), S("apple"), S("Ёж"), S("Банан"), S("Яблоко"), S("банан")}},
      {"texts sharing a stem, differing late",
       Column::texts({{"Товар 9"},
                      {"Товар 1a"},
                      {"Товар"},
                      {"Товар 10"},
                      {"Товар 1"},
                      {"Товар ABCDEFGHIJ2"},
                      {"Товар ABCDEFGHIJ1"}}),
       {4, 3, 0, 2, 1, 6, 5},
       {S("Товар"), S("Товар 1"), S("Товар 10"), S("Товар 1a"), S("Товар 9"),
        S("Товар ABCDEFGHIJ1"), S("Товар ABCDEFGHIJ2")}},
      {"mixed kinds: numbers, date-times, texts",
       Column::mixed({S("a"), D(2024, 1, 1), I(7), B(false)}),
       {3, 2, 1, 0},
       {B(false), I(7), D(2024, 1, 1), S("a")}},
      {"date-times",
       Column::datetimes({at(2024, 2, 1).micros, at(2023, 5, 1).micros}),
       {1, 0},
       {D(2023, 5, 1), D(2024, 2, 1)}},
  };
  for (const auto& c : cases) {
    const Grouping g = group_rows(table_of({{"k", c.key}}), {"k"});
    EXPECT_EQ(g.group_of_row, c.group_of_row) << c.what;
    EXPECT_EQ(g.group_count(), c.keys.size()) << c.what;
    EXPECT_TRUE(cells_are(g.keys.column("k"), c.keys)) << c.what;
    EXPECT_EQ(g.keys.column("k").type(), c.key.type()) << c.what << ": key keeps its type";
  }
}

TEST(Grouping, SeveralKeysOrderByFirstThenSecond) {
  // The second list given to int64s flags missing values, so the year 0 in the fifth row is a
  // missing key and not the number 0.
  const Table t = table_of({
      {"cat", Column::texts({{"б"}, {"а"}, {"б"}, {"а"}, {"б"}, std::nullopt, {"а"}})},
      {"year", Column::int64s({2024, 2024, 2023, 2024, 0, 2023, 2023}, {0, 0, 0, 0, 1, 0, 0})},
  });
  const Grouping g = group_rows(t, {"cat", "year"});
  // The pairs in order are (а, 2023), (а, 2024), (б, 2023) and (б, 2024), numbered 0 to 3. One
  // missing part is enough to leave a row out: the fifth row lacks its year and the sixth its
  // category.
  EXPECT_EQ(g.group_of_row, (std::vector<uint32_t>{3, 1, 2, 1, X, X, 0}));
  EXPECT_TRUE(cells_are(g.keys.column("cat"), {S("а"), S("а"), S("б"), S("б")}));
  EXPECT_TRUE(cells_are(g.keys.column("year"), {I(2023), I(2024), I(2023), I(2024)}));
  // Holds the earliest row of each group: (а, 2024) occurs in rows 1 and 3, and 1 is expected.
  EXPECT_EQ(g.first_row, (std::vector<uint32_t>{6, 1, 2, 0}));
}

TEST(Grouping, FilteredTextColumnMakesNoGroupsForUnusedTexts) {
  const Table t = table_of({{"k", Column::texts({{"c"}, {"a"}, {"b"}, {"a"}})}});
  // One flag per row, nonzero to keep it: "c" and the last "a" remain. "b" is no longer used by
  // any row and must not turn up as an empty group.
  const Table some = t.filter_rows({1, 0, 0, 1});
  const Grouping g = group_rows(some, {"k"});
  EXPECT_TRUE(cells_are(g.keys.column("k"), {S("a"), S("c")}));
  EXPECT_EQ(g.group_of_row, (std::vector<uint32_t>{1, 0}));
}

// Wide key spaces take the hashing paths; the order must still match a plain ordered map.
TEST(Grouping, WideKeySpacesMatchAnOrderedMap) {
  // The fixed seed makes each run group the same rows, so a failure can be repeated.
  std::mt19937 rng(7);
  const size_t n = 5000;
  std::vector<int64_t> a(n), b(n);
  std::vector<double> c(n);
  for (size_t i = 0; i < n; ++i) {
    // Up to 400 values about a billion apart, on both sides of zero. With 300 values of b and 50
    // of c that makes 6,000,000 possible keys for 5000 rows, far too many for a dense table of
    // groups to pay off.
    a[i] = static_cast<int64_t>(rng() % 400) * 1'000'000'007LL - 200'000'000'000LL;
    b[i] = static_cast<int64_t>(rng() % 300);
    // Steps of one eighth, from -3 to 3.125, are exact in binary, so the map can compare these
    // doubles without rounding trouble.
    c[i] = static_cast<double>(rng() % 50) / 8.0 - 3.0;
  }
  const Table t =
      table_of({{"a", Column::int64s(a)}, {"b", Column::int64s(b)}, {"c", Column::float64s(c)}});
  const Grouping g = group_rows(t, {"a", "b", "c"});
  std::map<std::tuple<int64_t, int64_t, double>, uint32_t> reference;
  // The zeros are placeholders: numbers can be given only once all keys are in. Walking the map
  // then numbers them in tuple order, by a, then b, then c, which is the order group_rows must
  // follow.
  for (size_t i = 0; i < n; ++i) reference.emplace(std::make_tuple(a[i], b[i], c[i]), 0);
  uint32_t next = 0;
  for (auto& [key, id] : reference) id = next++;
  ASSERT_EQ(g.group_count(), reference.size());
  // ASSERT stops at the first wrong row; a shift in numbering would otherwise report thousands of
  // them.
  for (size_t i = 0; i < n; ++i)
    ASSERT_EQ(g.group_of_row[i], reference.at(std::make_tuple(a[i], b[i], c[i]))) << "row " << i;
}

TEST(Grouping, RejectsBadKeyLists) {
  // The table itself is sound, so each error comes from the key list: no key, a key given twice, a
  // name that is not there.
  const Table t = table_of({{"k", Column::int64s({1})}});
  EXPECT_THROW(group_rows(t, {}), TableError);
  EXPECT_THROW(group_rows(t, {"k", "k"}), TableError);
  EXPECT_THROW(group_rows(t, {"nope"}), TableError);
}

// Groups: a = {1, 4, 2.5}; b = no value; c = {5}.
const Table& float_sample() {
  // Built once, on the first call. Later calls return the same object, so tests may keep its
  // address and tell the samples apart by pointer.
  static const Table t = table_of({
      {"k", Column::texts({{"a"}, {"b"}, {"a"}, {"c"}, {"a"}, {"b"}})},
      {"v", Column::float64s({1.0, NAN, 4.0, 5.0, 2.5, NAN})},
  });
  return t;
}

// Groups: x = {4, 1, 10, 3}; y = {7, 7}.
const Table& int_sample() {
  // The fifth row's value is flagged missing. Were its 0 counted, group y would have a minimum of
  // 0 and a count of 3.
  static const Table t = table_of({
      {"k", Column::texts({{"x"}, {"x"}, {"y"}, {"y"}, {"y"}, {"x"}, {"x"}})},
      {"v", Column::int64s({4, 1, 7, 7, 0, 10, 3}, {0, 0, 0, 0, 1, 0, 0})},
  });
  return t;
}

TEST(Aggregation, EachKindOnEachSample) {
  struct Case {
    const Table* table;
    Aggregate kind;
    ColumnType type;
    std::vector<Cell> expected;
  };
  const Table* f = &float_sample();
  const Table* i = &int_sample();
  // Std divides by n - 1: for {1, 4, 2.5} the squared deviations add up to 4.5, and 4.5 / 2 = 2.25
  // gives 1.5. A single value therefore has no Std, while {7, 7} has 0. A group without values has
  // Sum, Count and NUnique of 0, and the other kinds are missing. Sum, Min, Max and First of
  // integers stay Int64; Mean, Median and Std are Float64.
  const std::vector<Case> cases = {
      {f, Aggregate::Sum, ColumnType::Float64, {F(7.5), F(0), F(5)}},
      {f, Aggregate::Mean, ColumnType::Float64, {F(2.5), NA, F(5)}},
      {f, Aggregate::Median, ColumnType::Float64, {F(2.5), NA, F(5)}},
      {f, Aggregate::Std, ColumnType::Float64, {F(1.5), NA, NA}},
      {f, Aggregate::Count, ColumnType::Int64, {I(3), I(0), I(1)}},
      {f, Aggregate::NUnique, ColumnType::Int64, {I(3), I(0), I(1)}},
      {f, Aggregate::Min, ColumnType::Float64, {F(1), NA, F(5)}},
      {f, Aggregate::Max, ColumnType::Float64, {F(4), NA, F(5)}},
      {f, Aggregate::First, ColumnType::Float64, {F(1), NA, F(5)}},
      {i, Aggregate::Sum, ColumnType::Int64, {I(18), I(14)}},
      {i, Aggregate::Mean, ColumnType::Float64, {F(4.5), F(7)}},
      {i, Aggregate::Median, ColumnType::Float64, {F(3.5), F(7)}},
      {i, Aggregate::Std, ColumnType::Float64, {F(std::sqrt(15.0)), F(0)}},
      {i, Aggregate::Count, ColumnType::Int64, {I(4), I(2)}},
      {i, Aggregate::NUnique, ColumnType::Int64, {I(4), I(1)}},
      {i, Aggregate::Min, ColumnType::Int64, {I(1), I(7)}},
      {i, Aggregate::Max, ColumnType::Int64, {I(10), I(7)}},
      {i, Aggregate::First, ColumnType::Int64, {I(4), I(7)}},
  };
  for (const auto& c : cases) {
    const Grouping g = group_rows(*c.table, {"k"});
    const Column out = aggregate(g, c.table->column("v"), c.kind);
    const std::string what =
        std::string(aggregate_name(c.kind)) + (c.table == f ? " of floats" : " of ints");
    EXPECT_EQ(out.type(), c.type) << what;
    EXPECT_TRUE(cells_are(out, c.expected)) << what;
  }
}

// One set of shared passes per column gives what each aggregation gives on its own, in
// whatever order the kinds are asked for, failures included.
TEST(Aggregation, SharedPassesGiveWhatEachKindGivesAlone) {
  // Text values bring in the kinds that must refuse the column, so failures pass through the
  // shared object as well.
  const Table text = table_of({
      {"k", Column::int64s({1, 1, 2})},
      {"v", Column::texts({{"а"}, std::nullopt, {"б"}})},
  });
  // Sums that a plain running sum gets wrong, a group whose rows are all missing and rows
  // outside every group.
  const Table floats = table_of({
      {"k", Column::int64s({1, 1, 1, 2, 3, 3, 1})},
      {"v", Column::float64s({1e16, 1.0, -1e16, NAN, 0.1, 0.2, 0.3})},
  });
  const std::vector<Aggregate> kinds = {Aggregate::Std,    Aggregate::Count,  Aggregate::Mean,
                                        Aggregate::Median, Aggregate::Sum,    Aggregate::Min,
                                        Aggregate::First,  Aggregate::NUnique};
  // Carries the column type along with the cells, so a result of equal values in another type
  // would not pass.
  auto cells_of = [](const Column& c) {
    std::vector<Cell> cells;
    for (size_t r = 0; r < c.size(); ++r) cells.push_back(c.cell(r));
    return std::make_pair(c.type(), cells);
  };
  for (const Table* t : {&float_sample(), &int_sample(), &text, &floats}) {
    const Grouping g = group_rows(*t, {"k"});
    const Column& values = t->column("v");
    // A fresh object for each direction: Std comes first in one and NUnique in the other, so a
    // result that leaned on an earlier request would differ between them.
    for (const bool reversed : {false, true}) {
      GroupAggregates shared(g, values);
      for (size_t n = 0; n < kinds.size(); ++n) {
        const Aggregate kind = kinds[reversed ? kinds.size() - 1 - n : n];
        const std::string what = std::string(aggregate_name(kind)) + " of " +
                                 std::string(column_type_name(values.type()));
        // Stays empty when the kind refuses the column. The shared object must then refuse it too
        // and still answer the kinds that follow: on text, Std throws and Count comes right after.
        std::optional<Column> alone;
        try {
          alone = aggregate(g, values, kind);
        } catch (const TableError&) {
        }
        if (!alone) {
          EXPECT_THROW(shared.aggregate(kind), TableError) << what;
          continue;
        }
        EXPECT_EQ(cells_of(shared.aggregate(kind)), cells_of(*alone)) << what;
      }
    }
  }
}

TEST(Aggregation, TextValuesForTheKindsThatTakeAnyColumn) {
  // Group 1 holds "б", "Я" and "б" beside a missing cell: three values, two of them distinct. "Я"
  // is the minimum because capitals come first by code point. Group 2 has only a missing cell.
  const Table t = table_of({
      {"k", Column::int64s({1, 1, 1, 2, 1})},
      {"v", Column::texts({{"б"}, {"Я"}, std::nullopt, std::nullopt, {"б"}})},
  });
  const Grouping g = group_rows(t, {"k"});
  EXPECT_TRUE(cells_are(aggregate(g, t.column("v"), Aggregate::Min), {S("Я"), NA}));
  EXPECT_TRUE(cells_are(aggregate(g, t.column("v"), Aggregate::Max), {S("б"), NA}));
  EXPECT_TRUE(cells_are(aggregate(g, t.column("v"), Aggregate::First), {S("б"), NA}));
  EXPECT_TRUE(cells_are(aggregate(g, t.column("v"), Aggregate::NUnique), {I(2), I(0)}));
  EXPECT_TRUE(cells_are(aggregate(g, t.column("v"), Aggregate::Count), {I(3), I(0)}));
  for (Aggregate k : {Aggregate::Sum, Aggregate::Mean, Aggregate::Median, Aggregate::Std})
    EXPECT_THROW(aggregate(g, t.column("v"), k), TableError) << aggregate_name(k);
}

TEST(Aggregation, CompensatedSumsAreExactWhereAPlainSumIsNot) {
  // `exact` is the correctly rounded sum of the doubles as stored (0.1 is not one tenth).
  struct Case {
    std::vector<double> values;
    double exact;
  };
  // In the second case 1e16 + 1 rounds back to 1e16, since doubles there are 2 apart, so a plain
  // sum ends at 0 and loses the 1.
  const std::vector<Case> cases = {
      {std::vector<double>(10, 0.1), 1.0},
      {{1e16, 1.0, -1e16}, 1.0},
      {{0.1, 0.2, -0.3}, 2.7755575615628914e-17},
      {{100.1, 200.2, 300.3, -600.6}, -2.842170943040401e-14},
  };
  for (const auto& c : cases) {
    double plain = 0;
    // Not checked itself; it appears in the failure message to show whether the compensation was
    // lost.
    for (double v : c.values) plain += v;
    // The same key in each row puts all values in one group, so the sum is the only cell of the
    // result.
    const Table t = table_of({{"k", Column::int64s(std::vector<int64_t>(c.values.size(), 1))},
                              {"v", Column::float64s(c.values)}});
    const Column sum = aggregate(group_rows(t, {"k"}), t.column("v"), Aggregate::Sum);
    // Exact equality on purpose: a tolerance would let the plain sum pass.
    EXPECT_EQ(sum.float64_values()[0], c.exact) << "plain sum gives " << plain;
  }
}

TEST(Aggregation, IntegerSumsStayExactAndWidenPastInt64) {
  const int64_t big = INT64_MAX;
  // Group 1 adds up to INT64_MAX + 1 = 2^63, which int64 cannot hold. That one group turns the
  // whole column into Float64, though group 2 sums to 0. The sums of bools fit and stay Int64.
  const Table t = table_of({
      {"k", Column::int64s({1, 1, 2, 2})},
      {"v", Column::int64s({big, 1, big, -big})},
      {"b", Column::bools({1, 1, 0, 1})},
  });
  const Grouping g = group_rows(t, {"k"});
  const Column sum = aggregate(g, t.column("v"), Aggregate::Sum);
  EXPECT_EQ(sum.type(), ColumnType::Float64);
  EXPECT_TRUE(cells_are(sum, {F(9223372036854775808.0), F(0)}));
  EXPECT_TRUE(cells_are(aggregate(g, t.column("b"), Aggregate::Sum), {I(2), I(1)}));
}

TEST(Aggregation, GroupByNamesAndOrdersColumns) {
  // Keys come first, then the results in the order asked for. An empty output name falls back to
  // the source column's name, here "v".
  const Table out = group_by(float_sample(), {"k"},
                             {{"v", Aggregate::Sum, "Сумма"}, {"v", Aggregate::Count, ""}});
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"k", "Сумма", "v"}));
  EXPECT_TRUE(cells_are(out.column("k"), {S("a"), S("b"), S("c")}));
  EXPECT_TRUE(cells_are(out.column("v"), {I(3), I(0), I(1)}));
  // Output names must be unique: a result may not take a key's name, nor may two unnamed results
  // of "v" both fall back to it.
  EXPECT_THROW(group_by(float_sample(), {"k"}, {{"v", Aggregate::Sum, "k"}}), TableError);
  EXPECT_THROW(
      group_by(float_sample(), {"k"}, {{"v", Aggregate::Sum, ""}, {"v", Aggregate::Mean, ""}}),
      TableError);
  EXPECT_THROW(group_by(float_sample(), {"k"}, {{"nope", Aggregate::Sum, ""}}), TableError);
}

TEST(Aggregation, EmptyTableKeepsItsKeyColumns) {
  // One zero flag for each of the sample's six rows drops them all; the result must still have its
  // columns, with no rows.
  const Table empty = float_sample().filter_rows(std::vector<uint8_t>(6, 0));
  const Table out = group_by(empty, {"k"}, {{"v", Aggregate::Mean, ""}});
  EXPECT_EQ(out.row_count(), 0u);
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"k", "v"}));
}

}  // namespace
}  // namespace trelmor
