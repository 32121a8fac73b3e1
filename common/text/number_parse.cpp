#include "common/text/number_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace trelmor {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// For a number too small or too large for a double: whether it lies below 1 in magnitude,
// which makes it an underflow (to zero) rather than an overflow (to infinity). Told by the
// place of its first non-zero digit plus its exponent, whatever the notation: "0.", 400 zeros
// and "1" is as small as "1e-401", and "1" with 400 zeros after it is as large as "1e400".
// `p` is the number's validated text without a leading '+'.
bool magnitude_below_one(const char* p, const char* end) {
  if (*p == '-') ++p;
  // Digits before the point from the first non-zero one on, and zeros after the point before
  // the first non-zero digit.
  int64_t significant_whole_digits = 0;
  int64_t leading_fraction_zeros = 0;
  bool seen_point = false;
  bool seen_non_zero = false;
  for (; p < end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      seen_point = true;
    } else if (!seen_point) {
      seen_non_zero = seen_non_zero || *p != '0';
      if (seen_non_zero) ++significant_whole_digits;
    } else if (!seen_non_zero) {
      seen_non_zero = *p != '0';
      if (!seen_non_zero) ++leading_fraction_zeros;
    }
  }
  if (!seen_non_zero) return true;  // zero whatever the exponent
  // The decimal exponent of the first non-zero digit.
  const int64_t leading =
      significant_whole_digits > 0 ? significant_whole_digits - 1 : -(leading_fraction_zeros + 1);
  // The written exponent, held within a bound far beyond both the range of doubles and the
  // length of any text, so that it cannot overflow.
  constexpr int64_t kBound = int64_t{1} << 40;
  int64_t exponent = 0;
  if (p < end) {
    ++p;
    const bool negative_exponent = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    for (; p < end; ++p) exponent = std::min(kBound, exponent * 10 + (*p - '0'));
    if (negative_exponent) exponent = -exponent;
  }
  return leading + exponent < 0;
}
}  // namespace

std::optional<ParsedNumber> parse_number(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  if (b == e) return std::nullopt;
  const char* p = text.data() + b;
  const char* end = text.data() + e;

  // Validate the shape first: from_chars alone would accept "inf", "nan" and hex forms.
  const char* q = p;
  if (*q == '+' || *q == '-') ++q;
  const char* digits_start = q;
  while (q < end && is_digit(*q)) ++q;
  size_t int_digits = static_cast<size_t>(q - digits_start);
  size_t frac_digits = 0;
  bool whole = true;
  if (q < end && *q == '.') {
    whole = false;
    ++q;
    const char* f = q;
    while (q < end && is_digit(*q)) ++q;
    frac_digits = static_cast<size_t>(q - f);
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (q < end && (*q == 'e' || *q == 'E')) {
    whole = false;
    ++q;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    const char* x = q;
    while (q < end && is_digit(*q)) ++q;
    if (q == x) return std::nullopt;
  }
  if (q != end) return std::nullopt;

  ParsedNumber out;
  if (whole) {
    // from_chars for integers rejects a leading '+'.
    const char* s = (*p == '+') ? p + 1 : p;
    int64_t v = 0;
    auto res = std::from_chars(s, end, v);
    if (res.ec == std::errc() && res.ptr == end) {
      out.is_whole = true;
      out.whole = v;
      out.value = static_cast<double>(v);
      return out;
    }
  }
  const char* s = (*p == '+') ? p + 1 : p;
  double d = 0;
  auto res = std::from_chars(s, end, d);
  if (res.ptr != end) return std::nullopt;
  if (res.ec == std::errc::result_out_of_range) {
    const bool negative = *s == '-';
    if (magnitude_below_one(s, end))
      d = negative ? -0.0 : 0.0;
    else
      d = negative ? -HUGE_VAL : HUGE_VAL;
  }
  out.value = d;
  return out;
}

}  // namespace trelmor
