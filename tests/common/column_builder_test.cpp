#include "common/io/detail/column_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/column_values.h"

namespace trelmor {
namespace {

const Cell M{};
using test_support::cells_of;

TEST(ColumnBuilder, PicksTheNarrowestStorage) {
  ColumnBuilder nothing;
  nothing.append_missing();
  nothing.append_float64(std::nan(""));
  const Column empty = nothing.finish();
  EXPECT_EQ(empty.type(), ColumnType::Float64);
  EXPECT_EQ(empty.missing_count(), 2u);

  ColumnBuilder wholes;
  wholes.append_missing();
  wholes.append_int64(INT64_MAX);
  EXPECT_EQ(cells_of(wholes.finish()), (std::vector<Cell>{M, INT64_MAX}));

  ColumnBuilder widened;
  widened.append_int64(2);
  widened.append_missing();
  widened.append_float64(0.5);
  widened.append_int64(-3);
  const Column fractional = widened.finish();
  EXPECT_EQ(fractional.type(), ColumnType::Float64);
  EXPECT_EQ(cells_of(fractional), (std::vector<Cell>{2.0, M, 0.5, -3.0}));
}

TEST(ColumnBuilder, TurningTextTakesTheGivenTextsOrWritesTheNumbers) {
  ColumnBuilder b;
  b.reserve(8);
  b.append_int64(7);
  b.append_missing();
  b.append_float64(1.5);
  b.append_float64(0.1);
  b.append_text("x");
  b.append_text_later("y");
  b.append_int64(12);  // a number after the turn is written as text
  EXPECT_EQ(b.first_text_row(), 4u);
  EXPECT_FALSE(b.held_number_before_text(1));
  EXPECT_TRUE(b.held_number_before_text(3));
  EXPECT_FALSE(b.held_number_before_text(4));
  b.set_number_text(0, "007");
  b.set_number_text(2, "1.50");
  EXPECT_THROW(b.set_number_text(4, "z"), std::logic_error);
  const Column column = b.finish();  // row 3 was not given: written from its number
  ASSERT_EQ(column.type(), ColumnType::Text);
  const std::vector<Cell> expected = {std::string("007"),  M,
                                      std::string("1.50"), std::string("0.1"),
                                      std::string("x"),    std::string("y"),
                                      std::string("12")};
  EXPECT_EQ(cells_of(column), expected);
  EXPECT_EQ(column.dictionary().values(),
            (std::vector<std::string>{"007", "1.50", "0.1", "x", "y", "12"}));
}

// Enough distinct texts for the builder to look them up in batches, with missing cells and
// texts interned at once in between.
TEST(ColumnBuilder, LaterTextsKeepRowOrderAcrossBatches) {
  constexpr int kRows = 30000;
  std::vector<std::string> texts;
  for (int i = 0; i < kRows; ++i)
    texts.push_back(std::string("t").append(std::to_string(i % 9000)));
  ColumnBuilder b;
  for (int i = 0; i < kRows; ++i) {
    if (i % 10 == 3) b.append_missing();
    if (i % 500 == 7)
      b.append_text("now " + texts[static_cast<size_t>(i)]);  // a copy: interned at once
    b.append_text_later(texts[static_cast<size_t>(i)]);
  }
  const Column column = b.finish();
  size_t row = 0;
  for (int i = 0; i < kRows; ++i) {
    if (i % 10 == 3) {
      ASSERT_TRUE(column.is_missing(row++));
    }
    if (i % 500 == 7) {
      ASSERT_EQ(column.text_at(row++), "now " + texts[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(column.text_at(row++), texts[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(row, column.size());
  EXPECT_EQ(column.dictionary().size(), 9000u + 18);  // "now t7" ... "now t8507", then repeats
  EXPECT_EQ(column.dictionary().at(0), "t0");
  EXPECT_EQ(column.dictionary().at(7), "now t7");  // codes follow first appearance
  EXPECT_EQ(column.dictionary().at(8), "t7");
}

}  // namespace
}  // namespace trelmor
