/*
 * Checks the number formatters against tables of expected texts, for doubles and for whole counts.
 * The double cases centre on rounding: exact binary halves, values stored just off a half, signs
 * of zero, and infinities and NaN. The whole-count cases cover the ends of the 64-bit ranges and
 * several integer types.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/text/number_text.h"

namespace trelmor {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Also used negated: -kNaN carries a sign bit, yet no minus may appear in the text.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FractionCase {
  double value;
  int decimals;
  const char* commas;
  const char* plain;
};

// Both formatters get the same value and decimals, and their texts may differ only in the commas.
// Grouping has to follow rounding: 999.5 with 0 decimals becomes 1000 and so gains a comma. The
// sign outlives rounding, so -0.4 gives -0.
TEST(NumberText, CommasAndPlainRoundLikePrintf) {
  const std::vector<FractionCase> cases = {
      {0.0, 2, "0.00", "0.00"},
      {-0.0, 2, "-0.00", "-0.00"},
      {-0.4, 0, "-0", "-0"},
      {0.125, 2, "0.12", "0.12"},  // exact binary half: to even
      {0.375, 2, "0.38", "0.38"},  // exact binary half: to even, upwards
      {2.5, 0, "2", "2"},
      {3.5, 0, "4", "4"},
      {-2.5, 0, "-2", "-2"},
      {1.005, 2, "1.00", "1.00"},           // stored just below the half
      {999.995, 2, "1,000.00", "1000.00"},  // stored just above the half: a new group
      {999.5, 0, "1,000", "1000"},          // rounding adds a digit group
      {999.9996, 3, "1,000.000", "1000.000"},
      {1234.5, 2, "1,234.50", "1234.50"},
      {-1234.5, 2, "-1,234.50", "-1234.50"},
      {1234567.891, 2, "1,234,567.89", "1234567.89"},
      {-999.0, 0, "-999", "-999"},
      {-1000.0, 0, "-1,000", "-1000"},
      {100000.0, 1, "100,000.0", "100000.0"},
      {1e15, 2, "1,000,000,000,000,000.00", "1000000000000000.00"},
      {-1e15, 0, "-1,000,000,000,000,000", "-1000000000000000"},
      {0.5, 4, "0.5000", "0.5000"},
      {12.0, -3, "12", "12"},  // negative decimals count as none
      {kInf, 2, "inf", "inf"},
      {-kInf, 2, "-inf", "-inf"},
      {kNaN, 2, "nan", "nan"},
      {-kNaN, 2, "nan", "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_thousands_commas(c.value, c.decimals), c.commas)
        << c.value << " with " << c.decimals;
    EXPECT_EQ(format_plain(c.value, c.decimals), c.plain) << c.value << " with " << c.decimals;
  }
}

// 1234567.5 and 1234566.5 are exact halves in binary, so each goes to its even neighbour, 1 234
// 568 and 1 234 566.
TEST(NumberText, BlankThousandsHaveNoDecimals) {
  const std::vector<std::pair<double, const char*>> cases = {
      {0.0, "0"},
      {-0.0, "-0"},
      {999.4, "999"},
      {999.5, "1 000"},
      {1234567.5, "1 234 568"},
      {1234566.5, "1 234 566"},
      {-1234.6, "-1 235"},
      {1e15, "1 000 000 000 000 000"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {kNaN, "nan"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(format_thousands_blanks(value), expected);
}

// The sign follows the value before rounding, so -0.04 gives -0.0% and not +0.0%. 0.25 is an exact
// half and goes to the even 0.2.
TEST(NumberText, SignedPercentAlwaysShowsTheSign) {
  const std::vector<std::pair<double, const char*>> cases = {
      {12.34, "+12.3%"},       {-4.0, "-4.0%"}, {0.0, "+0.0%"},   {-0.0, "-0.0%"}, {-0.04, "-0.0%"},
      {0.25, "+0.2%"},         {0.35, "+0.3%"},  // 0.35 is stored below the half
      {12345.67, "+12345.7%"}, {kInf, "+inf%"}, {-kInf, "-inf%"}, {kNaN, "+nan%"}, {-kNaN, "+nan%"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(format_signed_percent(value), expected);
}

// The smallest int64 has no positive counterpart in 64 signed bits, so dropping its sign by plain
// negation would overflow.
TEST(NumberText, WholeCounts) {
  struct Case {
    std::int64_t value;
    const char* commas;
    const char* blanks;
  };
  const std::vector<Case> cases = {
      {0, "0", "0"},
      {999, "999", "999"},
      {1000, "1,000", "1 000"},
      {-1000, "-1,000", "-1 000"},
      {1234567, "1,234,567", "1 234 567"},
      {-123456, "-123,456", "-123 456"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808",
       "-9 223 372 036 854 775 808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_thousands_commas(c.value), c.commas);
    EXPECT_EQ(format_thousands_blanks(c.value), c.blanks);
    // Without separators a whole count must read just as std::to_string writes it.
    EXPECT_EQ(format_plain(c.value), std::to_string(c.value));
  }
  // This value lies above the int64 range; passed through a signed 64-bit type it would come out
  // as -1.
  EXPECT_EQ(format_thousands_commas(std::numeric_limits<std::uint64_t>::max()),
            "18,446,744,073,709,551,615");
  // Other integer types reach the whole-count form.
  EXPECT_EQ(format_thousands_commas(size_t{1234567}), "1,234,567");
  EXPECT_EQ(format_thousands_blanks(int{-5000}), "-5 000");
  EXPECT_EQ(format_plain(static_cast<long long>(1234567)), "1234567");
}

// The largest double is about 1.797e308, so it has 309 whole digits. A comma goes before each full
// group of three except at the very front: (309 - 1) / 3 = 102.
TEST(NumberText, LargestDoubleKeepsAllItsDigits) {
  const std::string text = format_thousands_commas(std::numeric_limits<double>::max(), 0);
  EXPECT_EQ(text.size(), 309u + 102u);  // 309 digits and 102 separators
  EXPECT_EQ(text.substr(0, 8), "179,769,");
}

}  // namespace
}  // namespace trelmor
