/*
 * Works out how cell values will look in a workbook: the number format, the length of their text,
 * the column width and the serial number of a date. The length functions count characters without
 * building a cell, and column_width turns the longest length into a width.
 */
#include "desktop/report/cell_measures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "desktop/report/sheet_names.h"

namespace trelmor::report {

// The sign is ignored: -1500 gets Thousands, 999.99 gets TwoDecimals. NaN fails the comparison and
// gets TwoDecimals too.
NumberFormat number_format_for(double value) {
  return std::fabs(value) >= 1000.0 ? NumberFormat::Thousands : NumberFormat::TwoDecimals;
}

size_t whole_number_length(int64_t value) {
  size_t length = value < 0 ? 1 : 0;
  // Counted on the magnitude as unsigned, so that the smallest int64 has no overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The body runs at least once, so 0 has length 1; -120 gives 1 for the sign and 3 digits, 4 in
  // all.
  do {
    ++length;
    magnitude /= 10;
  } while (magnitude != 0);
  return length;
}

size_t fractional_number_length(double value) {
  if (std::isnan(value)) return kMissingNumberLength;
  if (std::isinf(value)) return value < 0 ? 4 : 3;
  char digits[64];
  // Writes the shortest text that reads back as the same value, at most 24 characters for a
  // double, so the buffer is ample.
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const std::string_view text(digits, static_cast<size_t>(end - digits));
  // "7" reads as a whole number: a fractional one always shows ".0".
  const bool has_point_or_exponent = text.find_first_of(".e") != std::string_view::npos;
  // 0.25 gives 4, while 7.0 is written as "7" and gives 3 for "7.0".
  return text.size() + (has_point_or_exponent ? 0 : 2);
}

size_t true_false_length(bool value) { return value ? 4 : 5; }

size_t column_name_length(const ColumnName& name) {
  if (!name.number) return code_point_count(name.text);
  const double number = *name.number;
  // The bound lies below the int64 limit of about 9.22e18, so the cast cannot overflow. A name of
  // 2024.0 counts as "2024", length 4.
  if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.0e18)
    return whole_number_length(static_cast<int64_t>(number));
  return fractional_number_length(number);
}

double column_width(size_t longest_text_length) {
  // Two characters of margin, capped at 50: a length of 10 gives 12, a length of 60 gives 50.
  return static_cast<double>(std::min<size_t>(longest_text_length + 2, 50));
}

std::optional<double> workbook_serial(DateTime moment) {
  static const int64_t first = make_date(1900, 1, 1).micros;
  static const int64_t past_last = make_date(10000, 1, 1).micros;
  static const int64_t leap_bug_from = make_date(1900, 3, 1).micros;
  static const int64_t epoch = make_date(1899, 12, 30).micros;
  if (moment.micros < first || moment.micros >= past_last) return std::nullopt;
  // Days since the epoch, with the time of day as a fraction. 1 March 1900 gives 61; 1 January
  // 1900 gives 2, lowered to 1 below.
  double serial = static_cast<double>(moment.micros - epoch) / static_cast<double>(kMicrosPerDay);
  // Workbooks count a 29 February 1900 that never was: days before it are one lower.
  if (moment.micros < leap_bug_from) serial -= 1.0;
  return serial;
}

}  // namespace trelmor::report
