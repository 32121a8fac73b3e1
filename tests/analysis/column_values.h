/*
 * Reads table columns into plain vectors and compares lists of doubles with a small relative
 * tolerance. EXPECT_NUMBERS evaluates its first argument once and takes the expected list through
 * the variadic part, so that the commas inside its braces survive. same_numbers then decides and
 * show prints both lists on failure. The macro expands to EXPECT_TRUE, so gtest has to be visible
 * where it is used.
 */
#pragma once

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/table/table.h"
#include "tests/support/column_values.h"

namespace trelmor::analysis::test_support {

using trelmor::test_support::numbers_of;
using trelmor::test_support::texts_of;

// A table column's cells as numbers (NaN for missing) or texts ("<missing>").
inline std::vector<double> numbers(const Table& t, const std::string& name) {
  return numbers_of(t.column(name));
}
inline std::vector<std::string> texts(const Table& t, const std::string& name) {
  return texts_of(t.column(name));
}

// Equal within a few units in the last place; NaN matches NaN only, infinities themselves.
inline bool same_number(double a, double b) {
  // NaN is unequal even to itself, so without this line two missing cells would count as
  // different.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // An infinite operand would make the tolerance below infinite and accept 5 as equal to infinity.
  if (std::isinf(a) || std::isinf(b)) return a == b;
  // The tolerance scales with the larger operand: about 8.9e-16 near 1, while 0 and 1e-300 still
  // differ.
  return a == b || std::fabs(a - b) <= 4 * std::numeric_limits<double>::epsilon() *
                                           std::fmax(std::fabs(a), std::fabs(b));
}

inline bool same_numbers(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!same_number(a[i], b[i])) return false;
  return true;
}

inline std::string show(const std::vector<double>& v) {
  std::ostringstream s;
  // 17 significant digits tell two different doubles apart, so lists that differ in the last place
  // also print differently.
  s.precision(17);
  s << "{";
  for (double x : v) s << " " << x;
  s << " }";
  return s.str();
}

}  // namespace trelmor::analysis::test_support

// Compares a column's numbers with the expected list, NaN for missing.
#define EXPECT_NUMBERS(actual, ...)                                                              \
  do {                                                                                           \
    const std::vector<double> actual_ = (actual);                                                \
    const std::vector<double> expected_ = __VA_ARGS__;                                           \
    EXPECT_TRUE(::trelmor::analysis::test_support::same_numbers(actual_, expected_))             \
        << #actual << " = " << ::trelmor::analysis::test_support::show(actual_) << ", expected " \
        << ::trelmor::analysis::test_support::show(expected_);                                   \
  } while (0)
