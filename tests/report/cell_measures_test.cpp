/*
 * Pins down how report cells are measured: which number format a value takes, how many characters
 * its text has, how wide a column becomes, and which day number a moment gets in a workbook. The
 * text lengths feed the column widths, so a miscount in one would show up as a badly sized column.
 * Each group of cases sits on both sides of a boundary.
 */
#include "desktop/report/cell_measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trelmor::report {
namespace {

TEST(CellMeasures, NumberFormatLooksAtTheCellsOwnMagnitude) {
  struct Case {
    double value;
    NumberFormat format;
  };
  // The limit is a magnitude of 1000, inclusive and regardless of sign. 999.9999999 stays with two
  // decimals although it would round to 1000.00, and NaN falls on the same side.
  const Case cases[] = {
      {999.99, NumberFormat::TwoDecimals},      {1000, NumberFormat::Thousands},
      {-1000, NumberFormat::Thousands},         {-999.5, NumberFormat::TwoDecimals},
      {999.9999999, NumberFormat::TwoDecimals}, {2024, NumberFormat::Thousands},
      {0, NumberFormat::TwoDecimals},           {std::nan(""), NumberFormat::TwoDecimals},
  };
  for (const Case& c : cases) EXPECT_EQ(number_format_for(c.value), c.format) << c.value;
}

TEST(CellMeasures, TextLengthsOfNumbers) {
  EXPECT_EQ(whole_number_length(0), 1u);
  EXPECT_EQ(whole_number_length(7), 1u);
  EXPECT_EQ(whole_number_length(-5), 2u);
  EXPECT_EQ(whole_number_length(1000), 4u);
  // 19 digits and the sign. This value has no positive counterpart in int64_t, so negating it to
  // count digits would overflow.
  EXPECT_EQ(whole_number_length(std::numeric_limits<int64_t>::min()), 20u);

  struct Case {
    double value;
    size_t length;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {7.0, 3},         // "7.0"
      {0.1, 3},         // "0.1"
      {12.375, 6},      // "12.375"
      {-0.5, 4},        // "-0.5"
      {0.1 + 0.2, 19},  // "0.30000000000000004"
      {1234567.0, 9},   // "1234567.0"
      {1e16, 5},        // "1e+16"
      {inf, 3},         // "inf"
      {-inf, 4},        // "-inf"
      {std::nan(""), kMissingNumberLength},
  };
  for (const Case& c : cases) EXPECT_EQ(fractional_number_length(c.value), c.length) << c.value;
}

TEST(CellMeasures, ColumnNamesAndWidths) {
  // Letters are counted, not bytes: the four Cyrillic letters take eight bytes in UTF-8, so the
  // name has 10 bytes but a length of 6.
  EXPECT_EQ(column_name_length(ColumnName("Доля_%")), 6u);
  EXPECT_EQ(column_name_length(ColumnName::numeric(2024)), 4u);
  EXPECT_EQ(column_name_length(ColumnName::numeric(2.5)), 3u);

  EXPECT_EQ(column_width(kEmptyCellLength), 6.0);  // the narrowest data column
  // Width is the length plus 2, capped at 50: 47 gives 49, 48 just reaches the cap, and 60 stays
  // there.
  EXPECT_EQ(column_width(47), 49.0);
  EXPECT_EQ(column_width(48), 50.0);
  EXPECT_EQ(column_width(60), 50.0);
}

TEST(CellMeasures, WorkbookSerialDays) {
  struct Case {
    DateTime moment;
    std::optional<double> serial;
  };
  const Case cases[] = {
      {make_date(1970, 1, 1), 25569.0},
      {make_datetime({{2024, 2, 29}, 12, 0, 0, 0}), 45351.5},
      {make_date(1900, 1, 1), 1.0},
      {make_date(1900, 2, 28), 59.0},
      {make_date(1900, 3, 1), 61.0},  // 60 is the 29 February 1900 that workbooks count
      {make_datetime({{9999, 12, 31}, 23, 59, 59, 0}), 2958465.0 + 86399.0 / 86400.0},
      {make_datetime({{1899, 12, 31}, 23, 59, 59, 0}), std::nullopt},
      {make_date(10000, 1, 1), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> serial = workbook_serial(c.moment);
    ASSERT_EQ(serial.has_value(), c.serial.has_value()) << format_iso_seconds(c.moment);
    if (serial) {
      EXPECT_DOUBLE_EQ(*serial, *c.serial) << format_iso_seconds(c.moment);
    }
  }
}

}  // namespace
}  // namespace trelmor::report
