#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trelmor {

// What reads as a number in a text cell (CSV fields, numeric coercion of text):
//   optional blanks or tabs around it, an optional sign, then digits with an optional
//   decimal point (".5" and "5." included) and an optional exponent ("1e5", "2.5E-3").
// The decimal mark is the point; thousands separators, currency signs, hex and words such
// as "inf" do not read as numbers. A number too small for a double is 0 (-0 when negative)
// and one too large is infinity with its sign, whatever its notation: "0." with 400 zeros and
// a "1" is as small as "1e-401".
struct ParsedNumber {
  double value = 0;
  // Written as a whole number (no point, no exponent) that fits in int64.
  bool is_whole = false;
  int64_t whole = 0;
};

std::optional<ParsedNumber> parse_number(std::string_view text);

}  // namespace trelmor
