/*
 * Checks the text that a cell of each kind gets as a category, both from a free cell and from a
 * column.
 */
#include "webtool/hierarchy/category_text.h"

#include <gtest/gtest.h>

namespace trelmor::web {
namespace {

TEST(CategoryText, EachKindOfValue) {
  struct Case {
    Cell cell;
    std::string expected;
  };
  // Whole floats lose their fraction and negative zero its sign, so 3.0 gives "3"; a missing cell
  // gives an empty text.
  const Case cases[] = {
      {Cell{int64_t{42}}, "42"},
      {Cell{int64_t{-7}}, "-7"},
      {Cell{3.0}, "3"},
      {Cell{-0.0}, "0"},
      {Cell{2.5}, "2.5"},
      {Cell{0.1}, "0.1"},
      {Cell{1e300}, "1e+300"},
      {Cell{true}, "True"},
      {Cell{false}, "False"},
      {Cell{std::string("Москва")}, "Москва"},
      {Cell{make_date(2024, 3, 9)}, "2024-03-09"},
      {Cell{make_datetime({{2024, 3, 9}, 14, 5, 7, 0})}, "2024-03-09 14:05:07"},
      {Cell{}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(category_text(c.cell), c.expected);
    // The typed column path gives the same text as the free cell.
    EXPECT_EQ(category_text(Column::from_cells({c.cell}), 0), c.expected);
  }
}

}  // namespace
}  // namespace trelmor::web
