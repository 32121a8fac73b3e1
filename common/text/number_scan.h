#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text/number_parse.h"

namespace trelmor {

// The same result as parse_number, bit for bit, but quicker on the plain forms that make up
// most of a sales file ("42", "-3", "19.99"). Those are computed directly: up to 18 digits
// fit int64, and a fraction of at most 15 significant digits divided by an exact power of
// ten is rounded once, exactly as a correctly rounding parser would. Every other form goes
// to parse_number.
inline std::optional<ParsedNumber> scan_number(std::string_view text) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  uint64_t mantissa = 0;
  const char* q = p;
  while (q != end && static_cast<unsigned char>(*q - '0') < 10) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    ++q;
  }
  const auto int_digits = q - p;
  if (q == end) {
    if (int_digits == 0 || int_digits > 18) return parse_number(text);
    ParsedNumber out;
    out.is_whole = true;
    out.whole = negative ? -static_cast<int64_t>(mantissa) : static_cast<int64_t>(mantissa);
    out.value = static_cast<double>(out.whole);
    return out;
  }
  if (*q != '.') return parse_number(text);
  const char* const fraction = ++q;
  while (q != end && static_cast<unsigned char>(*q - '0') < 10) {
    mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    ++q;
  }
  const auto frac_digits = q - fraction;
  if (q != end || int_digits + frac_digits == 0 || int_digits + frac_digits > 15)
    return parse_number(text);
  ParsedNumber out;
  const double magnitude = static_cast<double>(mantissa) / kPow10[frac_digits];
  out.value = negative ? -magnitude : magnitude;
  return out;
}

}  // namespace trelmor
