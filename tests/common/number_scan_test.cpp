/*
 * Runs a list of number texts, well-formed and malformed, through scan_number and parse_number and
 * requires the same outcome from both. Both must accept a text or both refuse it; for accepted
 * texts the whole flag, the whole value and the double must match too.
 */
#include "common/text/number_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace trelmor {
namespace {

// The quick path must give parse_number's answer bit for bit, including where it hands over.
TEST(NumberScan, AgreesWithParseNumber) {
  // clang-format off
  const char* texts[] = {
      "0", "-0", "7", "-42", "007", "+5", "123456789012345678", "-123456789012345678",
      "1234567890123456789", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
      "19.99", "-0.0", "0.1", "0.3", ".5", "5.", "-.5", "123456789.012345", "1234567890.123456",
      "0.000000000000001", "9007199254740993", "9007199254740993.0", "900719925474099.3", "1e5",
      "2.5E-3", " 12 ", "\t-1.5", "", "-", ".", "-.", "+", "1.2.3", "1,5", "12a", "inf", "nan",
      "0x1A", "1e", "--1", "1 2", "١٢"};
  // clang-format on
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const auto quick = scan_number(t);
    const auto reference = parse_number(t);
    ASSERT_EQ(quick.has_value(), reference.has_value());
    // Both refused the text, so there is no value to dereference.
    if (!quick) continue;
    EXPECT_EQ(quick->is_whole, reference->is_whole);
    EXPECT_EQ(quick->whole, reference->whole);
    // As bits, since == would take 0.0 and -0.0 for equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(quick->value), std::bit_cast<uint64_t>(reference->value));
  }
}

}  // namespace
}  // namespace trelmor
