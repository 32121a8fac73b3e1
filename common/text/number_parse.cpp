#include "common/text/number_parse.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace trelmor {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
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
  // Out-of-range magnitudes: from_chars reports them; follow strtod (inf or 0).
  if (res.ec == std::errc::result_out_of_range) {
    const bool neg = *s == '-';
    const char* ep = s;
    while (ep < end && *ep != 'e' && *ep != 'E') ++ep;
    const bool neg_exp = ep + 1 < end && ep[1] == '-';
    d = neg_exp ? (neg ? -0.0 : 0.0) : (neg ? -HUGE_VAL : HUGE_VAL);
  }
  out.value = d;
  return out;
}

}  // namespace trelmor
