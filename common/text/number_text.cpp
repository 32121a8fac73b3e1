#include "common/text/number_text.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace trelmor {
namespace {

constexpr int kMaxDecimals = 100;

// printf's fixed notation, which rounds the exact binary value half-to-even. Non-finite
// values are spelled here because printf may write "-nan" for a NaN with its sign bit set.
std::string fixed_text(double value, int decimals, bool always_sign) {
  if (std::isnan(value)) return always_sign ? "+nan" : "nan";
  if (std::isinf(value)) {
    if (value < 0) return "-inf";
    return always_sign ? "+inf" : "inf";
  }
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  const char* format = always_sign ? "%+.*f" : "%.*f";
  const int length = std::snprintf(nullptr, 0, format, decimals, value);
  std::string text(static_cast<size_t>(length), '\0');
  // Writing into the string's own buffer: size()+1 bytes are addressable for the final NUL.
  std::snprintf(text.data(), text.size() + 1, format, decimals, value);
  return text;
}

// Inserts `separator` between groups of three digits of the whole part of a fixed text
// ("-1234567.5" -> "-1,234,567.5"); "inf" and "nan" pass through unchanged.
std::string group_thousands(std::string_view fixed, std::string_view separator) {
  size_t digits_begin = 0;
  while (digits_begin < fixed.size() && (fixed[digits_begin] == '-' || fixed[digits_begin] == '+'))
    ++digits_begin;
  size_t digits_end = digits_begin;
  while (digits_end < fixed.size() && fixed[digits_end] >= '0' && fixed[digits_end] <= '9')
    ++digits_end;
  const size_t whole_digits = digits_end - digits_begin;
  if (whole_digits <= 3) return std::string(fixed);

  std::string out;
  out.reserve(fixed.size() + (whole_digits - 1) / 3 * separator.size());
  out.append(fixed.substr(0, digits_begin));
  for (size_t i = 0; i < whole_digits; ++i) {
    if (i > 0 && (whole_digits - i) % 3 == 0) out.append(separator);
    out.push_back(fixed[digits_begin + i]);
  }
  out.append(fixed.substr(digits_end));
  return out;
}

std::string whole_text(std::int64_t value) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
  return std::string(buffer, static_cast<size_t>(length));
}

std::string whole_text(std::uint64_t value) {
  char buffer[32];
  const int length = std::snprintf(buffer, sizeof buffer, "%" PRIu64, value);
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

std::string format_thousands_commas(double value, int decimals) {
  return group_thousands(fixed_text(value, decimals, false), ",");
}

std::string format_thousands_blanks(double value) {
  return group_thousands(fixed_text(value, 0, false), " ");
}

std::string format_signed_percent(double value) { return fixed_text(value, 1, true) + "%"; }

std::string format_plain(double value, int decimals) { return fixed_text(value, decimals, false); }

std::string format_thousands_commas(std::int64_t value) {
  return group_thousands(whole_text(value), ",");
}
std::string format_thousands_commas(std::uint64_t value) {
  return group_thousands(whole_text(value), ",");
}
std::string format_thousands_blanks(std::int64_t value) {
  return group_thousands(whole_text(value), " ");
}
std::string format_thousands_blanks(std::uint64_t value) {
  return group_thousands(whole_text(value), " ");
}
std::string format_plain(std::int64_t value) { return whole_text(value); }
std::string format_plain(std::uint64_t value) { return whole_text(value); }

}  // namespace trelmor
