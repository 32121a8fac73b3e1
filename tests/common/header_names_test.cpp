/*
 * Checks how raw header cells become usable column names, and which cell texts count as missing.
 * make_unique_column_names must return distinct, non-empty names and keep the number behind a
 * numeric header.
 */
#include <gtest/gtest.h>

#include "common/io/detail/header_names.h"
#include "common/text/missing_markers.h"

namespace trelmor {
namespace {

std::vector<std::string> texts(const std::vector<ColumnName>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(n.text);
  return out;
}

TEST(HeaderNames, EmptyAndDuplicateNamesBecomeUnique) {
  using H = std::vector<std::optional<ColumnName>>;
  struct Case {
    H header;
    std::vector<std::string> expected;
  };
  // A repeated name takes the first free suffix. In a, a, a.2, a, a the second becomes a.1, the
  // written a.2 stays, and the fourth skips it to become a.3. A missing or empty header is named
  // by its position, counted from 0.
  const std::vector<Case> cases = {
      {H{ColumnName("a"), ColumnName("b")}, {"a", "b"}},
      {H{ColumnName("a"), ColumnName("a"), ColumnName("a")}, {"a", "a.1", "a.2"}},
      {H{ColumnName("a"), ColumnName("a.1"), ColumnName("a")}, {"a", "a.1", "a.2"}},
      {H{ColumnName("a"), ColumnName("a"), ColumnName("a.2"), ColumnName("a"), ColumnName("a")},
       {"a", "a.1", "a.2", "a.3", "a.4"}},
      {H{std::nullopt, ColumnName(""), ColumnName("x")}, {"Unnamed: 0", "Unnamed: 1", "x"}},
      {H{ColumnName("Цена"), ColumnName("Цена")}, {"Цена", "Цена.1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(texts(make_unique_column_names(c.header)), c.expected);
}

TEST(HeaderNames, NumericNameKeepsItsNumber) {
  auto names = make_unique_column_names({ColumnName::numeric(2023)});
  EXPECT_EQ(names[0].text, "2023");
  ASSERT_TRUE(names[0].number.has_value());
  EXPECT_EQ(*names[0].number, 2023.0);
}

TEST(MissingMarkers, ExactSpellingsOnly) {
  // Case, spaces and tails all matter: "N/A" and "None" are missing, while "NA", "none" and " NaN"
  // stay ordinary text.
  for (const char* m :
       {"", "#N/A", "#N/A N/A", "#NA", "-1.#IND", "-1.#QNAN", "-NaN", "-nan", "1.#IND", "1.#QNAN",
        "<NA>", "N/A", "n/a", "NULL", "null", "NaN", "nan", "None"})
    EXPECT_TRUE(is_missing_marker(m)) << m;
  for (const char* t : {"NA", "na", " NaN", "Nan", "0", "-", "none", "#N/A N/A x", "Юг", "1.#INDx"})
    EXPECT_FALSE(is_missing_marker(t)) << t;
}

}  // namespace
}  // namespace trelmor
