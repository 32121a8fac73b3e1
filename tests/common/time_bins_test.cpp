/*
 * Checks the grouping of dates into calendar months and days. The bins run without gaps from the
 * earliest date to the latest, and every row gets the index of its bin, or X when its date is
 * missing. Sums and counts are then taken over those indexes, so an empty period still has a row
 * in the result.
 */
#include <gtest/gtest.h>

#include "common/table/time_bins.h"
#include "table_fixtures.h"

namespace trelmor {
namespace {

using namespace fixtures;

constexpr uint32_t X = kNoGroup;

Column dates(const std::vector<std::optional<DateTime>>& values) {
  std::vector<int64_t> micros;
  std::vector<uint8_t> missing;
  for (const auto& v : values) {
    // The 0 only keeps the two vectors the same length; the mask marks the row as missing.
    micros.push_back(v ? v->micros : 0);
    missing.push_back(v ? 0 : 1);
  }
  return Column::datetimes(micros, missing);
}

// Nov 2023 to Feb 2024 with December empty; the last moments of a month stay in it.
const Column& winter_dates() {
  static const Column c = dates({at(2023, 11, 15, 10), at(2024, 2, 29, 23, 59, 59), std::nullopt,
                                 at(2023, 11, 1), at(2024, 1, 31, 23, 59, 59, 999999)});
  return c;
}

TEST(TimeBins, MonthsAcrossAYearWithEmptyMonths) {
  struct Case {
    MonthLabel label;
    std::vector<DateTime> labels;
  };
  const std::vector<Case> cases = {
      {MonthLabel::LastDay, {at(2023, 11, 30), at(2023, 12, 31), at(2024, 1, 31), at(2024, 2, 29)}},
      {MonthLabel::FirstDay, {at(2023, 11, 1), at(2023, 12, 1), at(2024, 1, 1), at(2024, 2, 1)}},
  };
  for (const auto& c : cases) {
    const CalendarBins bins = month_bins(winter_dates(), c.label);
    EXPECT_EQ(bins.labels, c.labels);
    EXPECT_EQ(bins.bin_of_row, (std::vector<uint32_t>{0, 3, X, 0, 2}));
  }
  const CalendarBins bins = month_bins(winter_dates(), MonthLabel::LastDay);
  // The 100 sits on the row without a date and is left out of every bin. January's only value is
  // NAN, so it sums to 0 and counts 0 just like the empty December, while November gets 10 + 1.5.
  const Column values = Column::float64s({10, 5, 100, 1.5, NAN});
  EXPECT_TRUE(cells_are(aggregate_bins(bins, values, Aggregate::Sum), {F(11.5), F(0), F(0), F(5)}));
  EXPECT_TRUE(cells_are(aggregate_bins(bins, values, Aggregate::Count), {I(2), I(0), I(0), I(1)}));
  EXPECT_TRUE(cells_are(bins.label_column(),
                        {D(2023, 11, 30), D(2023, 12, 31), D(2024, 1, 31), D(2024, 2, 29)}));
}

TEST(TimeBins, DaysIncludingBeforeTheEpoch) {
  struct Case {
    Column input;
    std::vector<DateTime> labels;
    std::vector<uint32_t> bin_of_row;
  };
  // The second case needs rounding down rather than towards zero: one minute before the epoch and
  // one microsecond after it are less than a day from it, yet fall on different days. With no
  // dates at all there are no labels.
  const std::vector<Case> cases = {
      {dates({at(2024, 2, 28, 23), at(2024, 3, 1, 1), std::nullopt, at(2024, 2, 28)}),
       {at(2024, 2, 28), at(2024, 2, 29), at(2024, 3, 1)},
       {0, 2, X, 0}},
      {dates({at(1970, 1, 1, 0, 0, 0, 1), at(1969, 12, 31, 23, 59)}),
       {at(1969, 12, 31), at(1970, 1, 1)},
       {1, 0}},
      {dates({std::nullopt}), {}, {X}},
  };
  for (const auto& c : cases) {
    const CalendarBins bins = day_bins(c.input);
    EXPECT_EQ(bins.labels, c.labels);
    EXPECT_EQ(bins.bin_of_row, c.bin_of_row);
  }
}

// A column with more rows than the days it spans has each day's bin worked out once; the
// bins are those of each row's own calendar date, across the epoch and month ends.
TEST(TimeBins, ManyRowsOverFewDaysBinByEachRowsOwnDate) {
  std::vector<std::optional<DateTime>> values;
  // Steps of 7 hours over 75 days make 258 rows, at least three a day, and every tenth one is
  // missing. They run from 20 December 1969 to 4 March 1970.
  for (int64_t hour = 0; hour < 24 * 75; hour += 7)
    values.push_back(
        hour % 10 == 3 ? std::nullopt
                       : std::optional(DateTime{at(1969, 12, 20).micros + hour * 3'600'000'000LL}));
  const Column input = dates(values);
  const CalendarBins months = month_bins(input, MonthLabel::LastDay);
  const CalendarBins days = day_bins(input);
  // Makes sure the input really has more rows than days, the situation this test is about.
  ASSERT_GT(input.size(), days.labels.size());
  for (size_t r = 0; r < values.size(); ++r) {
    if (!values[r]) {
      EXPECT_EQ(months.bin_of_row[r], X);
      EXPECT_EQ(days.bin_of_row[r], X);
      // X is not an index into the labels, so a missing row must not reach the lookups below.
      continue;
    }
    const CivilDate d = to_civil(*values[r]).date;
    EXPECT_EQ(months.labels[months.bin_of_row[r]],
              make_date(d.year, d.month, days_in_month(d.year, d.month)))
        << r;
    EXPECT_EQ(days.labels[days.bin_of_row[r]], floor_to_day(*values[r])) << r;
  }
}

TEST(TimeBins, SumByMonthTable) {
  const Table t =
      table_of({{"Дата", winter_dates()}, {"Продажи", Column::int64s({1, 2, 3, 4, 5})}});
  const Table out = sum_by_month(t, "Дата", "Продажи", MonthLabel::LastDay);
  EXPECT_EQ(out.name_texts(), (std::vector<std::string>{"Дата", "Продажи"}));
  // The 3 belongs to the missing date and is dropped; November is 1 + 4, and integer input gives
  // integer sums.
  EXPECT_TRUE(cells_are(out.column("Продажи"), {I(5), I(0), I(5), I(2)}));
}

TEST(TimeBins, RejectsNonDatesAndHugeSpans) {
  EXPECT_THROW(month_bins(Column::texts({{"2024-01-01"}}), MonthLabel::FirstDay), TableError);
  // Halving the limits keeps the distance between the two moments within int64_t, so the span
  // itself is what gets refused, at over a hundred million days.
  EXPECT_THROW(day_bins(dates({DateTime{INT64_MIN / 2}, DateTime{INT64_MAX / 2}})), TableError);
  // Years 1 to 9999 in full are 9999 * 12 months, a span that must still be accepted.
  EXPECT_EQ(month_bins(dates({at(1, 1, 1), at(9999, 12, 31)}), MonthLabel::LastDay).bin_count(),
            119'988u);
}

}  // namespace
}  // namespace trelmor
