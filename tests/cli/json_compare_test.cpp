/*
 * Checks the comparison that the golden tests rely on, first for single numbers and then for whole
 * documents. Both tests are tables of cases, and the document cases share one expected value and
 * compare the exact message, path included.
 */
#include "tests/cli/json_compare.h"

#include <gtest/gtest.h>

namespace trelmor::golden {
namespace {

using nlohmann::json;

TEST(JsonCompare, NumbersWithinTolerance) {
  struct Case {
    double expected, actual;
    bool match;
  };
  // The pairs sit on either side of the limits. For 1e6 the permitted gap is about 1e-3: a factor
  // of 1 + 5e-10 gives 5e-4 and passes, 1 + 2e-9 gives 2e-3 and fails. Against 0 only the absolute
  // limit of 1e-12 helps.
  const Case cases[] = {
      {1.0, 1.0, true},
      {1e6, 1e6 * (1 + 5e-10), true},
      {1e6, 1e6 * (1 + 2e-9), false},
      {-3.5, -3.5 * (1 + 9e-10), true},
      {0.0, 5e-13, true},
      {0.0, 2e-12, false},
      {1e-20, 3e-20, true},  // both near 0
      {1.0, -1.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(numbers_match(c.expected, c.actual), c.match) << c.expected << " vs " << c.actual;
}

TEST(JsonCompare, ReportsThePathOfTheFirstDifference) {
  const json expected = json::parse(R"({"log": ["a", "b"], "tables": [
      {"name": "T", "columns": ["x", 2023], "rows": [[1, "p", null], [2.5, "q", true]]}]})");
  struct Case {
    const char* actual;
    const char* difference;  // empty: the documents match
  };
  // The first case reorders keys and writes 1 as 1.0 and still matches. The second differs in both
  // "log" and "tables", but only "log" is named, since json visits keys in sorted order.
  const Case cases[] = {
      {R"({"tables": [{"rows": [[1.0, "p", null], [2.5000000001, "q", true]], "columns": ["x", 2023.0],
          "name": "T"}], "log": ["a", "b"]})",
       ""},
      {R"({"log": ["a", "c"], "tables": []})", "$.log[1]: expected \"b\", got \"c\""},
      {R"({"log": ["a"], "tables": []})", "$.log: expected 2 elements, got 1"},
      {R"({"log": ["a", "b"]})", "$: key \"tables\" is missing"},
      {R"({"log": ["a", "b"], "tables": [], "extra": 1})", "$: unexpected key \"extra\""},
      {R"({"log": ["a", "b"], "tables": [{"name": "T", "columns": ["x", "2023"], "rows": []}]})",
       "$.tables[0].columns[1]: expected 2023, got \"2023\""},
      {R"({"log": ["a", "b"], "tables": [{"name": "T", "columns": ["x", 2023],
          "rows": [[1, "p", 0], [2.5, "q", true]]}]})",
       "$.tables[0].rows[0][2]: expected null, got 0"},
      {R"({"log": ["a", "b"], "tables": [{"name": "T", "columns": ["x", 2023],
          "rows": [[1, "p", null], [2.6, "q", true]]}]})",
       "$.tables[0].rows[1][0]: expected 2.5, got 2.6"},
      {R"({"log": ["a", "b"], "tables": [{"name": "T", "columns": ["x", 2023],
          "rows": [[1, "p", null], [2.5, "q", 1]]}]})",
       "$.tables[0].rows[1][2]: expected true, got 1"},
      {R"({"log": ["a", "b"], "tables": [{"name": "T", "columns": ["x", 2023],
          "rows": [[1, "p", null]]}]})",
       "$.tables[0].rows: expected 2 elements, got 1"},
  };
  for (const Case& c : cases) {
    const auto difference = first_json_difference(expected, json::parse(c.actual));
    // No difference becomes the empty string, which is how the table marks a match.
    EXPECT_EQ(difference.value_or(""), c.difference) << c.actual;
  }
}

}  // namespace
}  // namespace trelmor::golden
