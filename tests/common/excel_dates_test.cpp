/*
 * Checks how workbook numbers and texts turn into date-times: day serials under both Excel epochs,
 * the format ids and codes that mark a number as a date, and ISO texts. Each test runs a list of
 * inputs through one function and prints the input that failed. Moments are compared as text, with
 * a refused input shown as "none".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/io/detail/excel_dates.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using testing_support::show_cell;

std::string show(std::optional<DateTime> t) { return t ? show_cell(Cell{*t}) : "none"; }

TEST(ExcelDates, SerialsToMoments) {
  constexpr auto k1900 = ExcelDateSystem::From1900;
  constexpr auto k1904 = ExcelDateSystem::From1904;
  // One millisecond as a fraction of a day, the unit of a serial; the cases built on it probe
  // rounding to the nearest millisecond.
  constexpr double kMilli = 1.0 / 86'400'000;
  struct Case {
    double serial;
    ExcelDateSystem system;
    std::string expected;
  };
  // In the 1900 system serials 60 and 61 both give 1 March, so later serials sit one day off a
  // plain count from 1899-12-31. A serial 0.4 ms short of 45000 rounds up to midnight.
  // 2958465.9999 lies 0.0001 day, or 8.64 s, before the year 10000, hence 23:59:51.360; the next
  // whole serial is refused.
  const std::vector<Case> cases = {
      {0, k1900, "1899-12-31T00:00:00"},
      {1, k1900, "1900-01-01T00:00:00"},
      {59, k1900, "1900-02-28T00:00:00"},
      {59.5, k1900, "1900-02-28T12:00:00"},
      {60, k1900, "1900-03-01T00:00:00"},  // Excel's 1900-02-29, which never was
      {61, k1900, "1900-03-01T00:00:00"},
      {45000, k1900, "2023-03-15T00:00:00"},
      {45000.75, k1900, "2023-03-15T18:00:00"},
      {45000 + 1.4 * kMilli, k1900, "2023-03-15T00:00:00.001"},
      {45000 + 1.6 * kMilli, k1900, "2023-03-15T00:00:00.002"},
      {45000 - 0.4 * kMilli, k1900, "2023-03-15T00:00:00"},
      {2958465.9999, k1900, "9999-12-31T23:59:51.360"},
      {2958466, k1900, "none"},
      {-1, k1900, "none"},
      {0, k1904, "1904-01-01T00:00:00"},
      {1.5, k1904, "1904-01-02T12:00:00"},
      {43538, k1904, "2023-03-15T00:00:00"},
      {-0.5, k1904, "none"},
      {std::nan(""), k1900, "none"},
      {1e300, k1900, "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(excel_serial_to_datetime(c.serial, c.system)), c.expected) << c.serial;
}

TEST(ExcelDates, BuiltinDateFormats) {
  std::vector<uint32_t> dates;
  // Scanning every id below 200 also catches ids wrongly taken for dates, which a check of the
  // expected ones alone would miss.
  for (uint32_t id = 0; id < 200; ++id)
    if (is_builtin_date_format(id)) dates.push_back(id);
  const std::vector<uint32_t> expected = {14, 15, 16, 17, 18, 19, 20, 21, 22, 27, 28,
                                          29, 30, 31, 32, 33, 34, 35, 36, 45, 46, 47,
                                          50, 51, 52, 53, 54, 55, 56, 57, 58};
  EXPECT_EQ(dates, expected);
}

TEST(ExcelDates, CustomFormatCodes) {
  struct Case {
    std::string code;
    bool is_date;
  };
  // A date letter counts only where it would be shown: not in quotes, not after a backslash, "_"
  // or "*", and not in a colour or locale bracket. [h] and [mm] are elapsed time and do count. One
  // date section is enough, as in the code ending in ";dd".
  const std::vector<Case> cases = {
      {"yyyy-mm-dd", true},
      {"yyyy\\-mm\\-dd", true},
      {"DD.MM.YYYY", true},
      {"[$-409]mmm d, yyyy", true},
      {"[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy", true},
      {"h:mm AM/PM", true},
      {"[h]:mm:ss", true},
      {"[mm]:ss", true},
      {"[Red][h]", true},
      {"0.00;[Red]\"neg\";dd", true},
      {"General", false},
      {"0.00", false},
      {"#,##0.00_);[Red](#,##0.00)", false},
      {"_(\"$\"* #,##0_)", false},
      {"0.00\" days\"", false},
      {"0\\h", false},
      {"0_m", false},
      {"0*s", false},
      {"[Red]0.00", false},
      {"[$-409]0.00", false},
      {"[$€-407] #,##0", false},
      {"@", false},
      {"0.00E+00", false},
      {"\"unclosed", false},
      {"[unclosed", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_date_format_code(c.code), c.is_date) << c.code;
}

TEST(ExcelDates, IsoTexts) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // A zone suffix is accepted but the clock reading is kept as written: 13:14:15+03:00 stays
  // 13:14:15.
  const std::vector<Case> cases = {
      {"2024-02-29", "2024-02-29T00:00:00"},
      {"2024-02-29T13:14:15", "2024-02-29T13:14:15"},
      {"2024-02-29 13:14:15", "2024-02-29T13:14:15"},
      {"2024-02-29T13:14", "2024-02-29T13:14:00"},
      {"2024-02-29T13:14:15.5", "2024-02-29T13:14:15.500"},
      {"2024-02-29T13:14:15.123456789", "2024-02-29T13:14:15.123"},
      {"2024-02-29T13:14:15Z", "2024-02-29T13:14:15"},
      {"2024-02-29T13:14:15+03:00", "2024-02-29T13:14:15"},
      {"2023-02-29", "none"},
      {"2024-13-01", "none"},
      {"2024-01-01T24:00:00", "none"},
      {"2024-1-1", "none"},
      {"2024-01-01T", "none"},
      {"2024-01-01x", "none"},
      {"13:14:15", "none"},
      {"", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(parse_iso_datetime(c.text)), c.expected) << c.text;
  // A time without a date is "none" to the parser above, so it has its own check, which wants
  // two-digit hours and nothing left dangling.
  for (const char* t : {"13:14", "13:14:15", "13:14:15.25"})
    EXPECT_TRUE(is_iso_time_of_day(t)) << t;
  for (const char* t : {"25:00", "1:14", "13:14:", "2024-01-01", ""})
    EXPECT_FALSE(is_iso_time_of_day(t)) << t;
}

}  // namespace
}  // namespace trelmor
