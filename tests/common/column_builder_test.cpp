/*
 * Checks how ColumnBuilder chooses a column's storage as cells arrive one by one, and how two
 * builders are joined. A builder starts with numbers, widens whole ones to fractional ones when
 * needed and turns to text at the first text, after which the numbers it already holds can still
 * be given their original spelling until finish(). The join tests hold it to a strict standard:
 * codes, dictionary order and missing marks must equal those of a single pass.
 */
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
  // NaN counts as a missing cell, so this builder sees no number at all and falls back to Float64.
  nothing.append_float64(std::nan(""));
  const Column empty = nothing.finish();
  EXPECT_EQ(empty.type(), ColumnType::Float64);
  EXPECT_EQ(empty.missing_count(), 2u);

  ColumnBuilder wholes;
  wholes.append_missing();
  // A double can't hold INT64_MAX exactly, so this value survives only if whole numbers beside
  // missing cells stay in integer storage.
  wholes.append_int64(INT64_MAX);
  EXPECT_EQ(cells_of(wholes.finish()), (std::vector<Cell>{M, INT64_MAX}));

  ColumnBuilder widened;
  widened.append_int64(2);
  widened.append_missing();
  // The first fraction widens the column: the 2 already held becomes 2.0, and the -3 that follows
  // is stored as -3.0.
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
  // Rows 0 to 3 came before the first text. Row 1 is missing and row 4 is the text itself, so of
  // the rows asked about below only row 3 held a number.
  EXPECT_EQ(b.first_text_row(), 4u);
  EXPECT_FALSE(b.held_number_before_text(1));
  EXPECT_TRUE(b.held_number_before_text(3));
  EXPECT_FALSE(b.held_number_before_text(4));
  b.set_number_text(0, "007");
  b.set_number_text(2, "1.50");
  // Only rows that held a number before the turn can be given a text; row 4 was text from the
  // start.
  EXPECT_THROW(b.set_number_text(4, "z"), std::logic_error);
  const Column column = b.finish();  // row 3 was not given: written from its number
  ASSERT_EQ(column.type(), ColumnType::Text);
  const std::vector<Cell> expected = {std::string("007"),  M,
                                      std::string("1.50"), std::string("0.1"),
                                      std::string("x"),    std::string("y"),
                                      std::string("12")};
  EXPECT_EQ(cells_of(column), expected);
  // The dictionary follows row order, although "007" and "1.50" were supplied after "x" and "y"
  // had been appended.
  EXPECT_EQ(column.dictionary().values(),
            (std::vector<std::string>{"007", "1.50", "0.1", "x", "y", "12"}));
}

// Enough distinct texts for the builder to look them up in batches, with missing cells and
// texts interned at once in between.
TEST(ColumnBuilder, LaterTextsKeepRowOrderAcrossBatches) {
  constexpr int kRows = 30000;
  // All texts are built before the builder sees them and outlive finish(), so none moves or is
  // destroyed while it waits for its batch.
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
  // Rows run ahead of i, since some steps append two cells: i = 3 gives a missing cell in row 3
  // and "t3" in row 4.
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
  // 9000 is a multiple of 500, so the "now" texts repeat with the others: i = 7, 507, ... 8507
  // gives 18 different ones, and i = 9007 gives "now t7" again.
  EXPECT_EQ(column.dictionary().size(), 9000u + 18);  // "now t7" ... "now t8507", then repeats
  EXPECT_EQ(column.dictionary().at(0), "t0");
  // "t0" to "t6" were still to be looked up when "now t7" was interned, yet they must get the
  // lower codes 0 to 6.
  EXPECT_EQ(column.dictionary().at(7), "now t7");  // codes follow first appearance
  EXPECT_EQ(column.dictionary().at(8), "t7");
}

// A cell as a reader hands it in: missing, a whole or fractional number with its text, or a
// text. A column that is text already takes numbers as their texts.
struct ReadCell {
  enum Kind { Missing, Whole, Fraction, Text } kind;
  std::string text;
};

void append_cell(ColumnBuilder& b, const ReadCell& cell) {
  if (cell.kind == ReadCell::Missing) return b.append_missing();
  // The builder's state is asked before the cell's kind, so a number that arrives after the first
  // text goes in with its own spelling.
  if (b.is_text() || cell.kind == ReadCell::Text) return b.append_text(cell.text);
  if (cell.kind == ReadCell::Whole) return b.append_int64(std::stoll(cell.text));
  b.append_float64(std::stod(cell.text));
}

// Compares codes and dictionaries, not just cell values: two columns with equal cells but
// differently ordered dictionaries must fail here.
void expect_same_storage(const Column& a, const Column& b) {
  ASSERT_EQ(a.type(), b.type());
  EXPECT_EQ(a.missing_mask(), b.missing_mask());
  switch (a.type()) {
    case ColumnType::Int64: EXPECT_EQ(a.int64_values(), b.int64_values()); break;
    case ColumnType::Float64:
      ASSERT_EQ(a.float64_values().size(), b.float64_values().size());
      for (size_t r = 0; r < a.size(); ++r) {
        const double x = a.float64_values()[r];
        const double y = b.float64_values()[r];
        // NaN is not equal to itself, so two NaN placeholders have to be matched explicitly.
        EXPECT_TRUE(std::isnan(x) ? std::isnan(y) : x == y) << "row " << r;
      }
      break;
    case ColumnType::Text:
      EXPECT_EQ(a.text_codes(), b.text_codes());
      EXPECT_TRUE(a.dictionary().values() == b.dictionary().values());
      break;
    default: FAIL() << "unexpected type";
  }
}

// Rows read in two parts and joined give the column that reading them in one go gives, for
// every place of the cut.
TEST(ColumnBuilder, RowsAppendedFromAPartAsIfAppendedOneByOne) {
  const ReadCell m{ReadCell::Missing, ""};
  const auto w = [](const char* t) { return ReadCell{ReadCell::Whole, t}; };
  const auto f = [](const char* t) { return ReadCell{ReadCell::Fraction, t}; };
  const auto t = [](const char* t) { return ReadCell{ReadCell::Text, t}; };
  // The numbers in the cases are spelled as the builder itself writes them, so those turned to
  // text late need no set_number_text.
  const std::vector<std::vector<ReadCell>> cases = {
      {w("1"), m, f("2.5"), t("x"), w("3"), m, t("x")},
      {m, m, t("a"), w("1"), t("b"), m},
      {t("a"), w("1"), f("2.5"), t("a"), m},
      {w("1"), w("2"), m, f("3.5"), m, w("4")},
      {m, m, m},
      {m, w("7"), m, m},
      {t("b"), t("a"), m, t("b"), t("c"), t("a")},
      {w("5"), m, t("q"), t("5"), t("r"), t("q")},
  };
  for (const auto& cells : cases) {
    // Both ends are included, so the first or the second part may also be empty.
    for (size_t cut = 0; cut <= cells.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      ColumnBuilder whole;
      for (const auto& cell : cells) append_cell(whole, cell);
      ColumnBuilder first;
      ColumnBuilder second;
      for (size_t r = 0; r < cut; ++r) append_cell(first, cells[r]);
      // The second part must know that the column is already text, or it would store numbers
      // without their texts and the join would throw. In the first case a cut at 4 leaves "x" in
      // the first part, so "3" must enter the second as text.
      if (first.is_text()) second.start_as_text();
      for (size_t r = cut; r < cells.size(); ++r) append_cell(second, cells[r]);
      first.append_rows_of(second);
      EXPECT_EQ(second.size(), 0u);
      expect_same_storage(first.finish(), whole.finish());
    }
  }
}

TEST(ColumnBuilder, ATextColumnRefusesNumbersWithoutTheirTexts) {
  ColumnBuilder text;
  text.append_text("x");
  ColumnBuilder numbers;
  numbers.append_int64(1);
  EXPECT_THROW(text.append_rows_of(numbers), std::logic_error);
  ColumnBuilder turned;
  turned.append_float64(0.5);
  // The turn to text doesn't help: row 0 still holds 0.5 with no text given for it, so the join is
  // refused as well.
  turned.append_text("y");
  EXPECT_THROW(text.append_rows_of(turned), std::logic_error);
  EXPECT_THROW(numbers.start_as_text(), std::logic_error);
}

}  // namespace
}  // namespace trelmor
