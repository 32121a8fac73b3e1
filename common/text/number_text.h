#pragma once

#include <concepts>
#include <cstdint>
#include <string>

namespace trelmor {

// Number texts for labels, log lines and panels.
//
// Fractional values are rounded exactly as printf("%.*f") rounds them: to the nearest
// value, a tie (an exact binary half such as 0.125 or 2.5) to the even neighbour; a
// decimal that only looks like a half (1.005) is decided by its binary value. A negative
// value carries a leading minus, also when it rounds to zero: -0.4 with no decimals is
// "-0" and -0.0 is "-0.00" with two. Non-finite values read "inf", "-inf" and "nan".

// Comma thousands, point decimals: 1234567.891 with 2 decimals -> "1,234,567.89".
// `decimals` is clamped to 0..100.
std::string format_thousands_commas(double value, int decimals);
// Blank (U+0020) thousands, no decimals: 1234567.8 -> "1 234 568".
std::string format_thousands_blanks(double value);
// A change in percent: sign always shown, one decimal, no separators: "+12.3%", "-4.0%",
// "+0.0%", "+inf%". NaN reads "+nan%" whatever its sign bit.
std::string format_signed_percent(double value);
// No separators: 1234.5 with 2 decimals -> "1234.50".
std::string format_plain(double value, int decimals);

// Whole counts (row counts, numbers of groups): "1,234,567", "1 234 567", "1234567".
std::string format_thousands_commas(std::int64_t value);
std::string format_thousands_commas(std::uint64_t value);
std::string format_thousands_blanks(std::int64_t value);
std::string format_thousands_blanks(std::uint64_t value);
std::string format_plain(std::int64_t value);
std::string format_plain(std::uint64_t value);

// Integer types other than int64_t and uint64_t (int, unsigned, long long) pick the
// whole-count form instead of being ambiguous between it and the fractional one.
template <typename T>
concept OtherWholeCount = std::integral<T> && !std::same_as<T, bool> &&
                          !std::same_as<T, std::int64_t> && !std::same_as<T, std::uint64_t>;

template <OtherWholeCount T>
std::string format_thousands_commas(T value) {
  if constexpr (std::signed_integral<T>)
    return format_thousands_commas(std::int64_t{value});
  else
    return format_thousands_commas(std::uint64_t{value});
}
template <OtherWholeCount T>
std::string format_thousands_blanks(T value) {
  if constexpr (std::signed_integral<T>)
    return format_thousands_blanks(std::int64_t{value});
  else
    return format_thousands_blanks(std::uint64_t{value});
}
template <OtherWholeCount T>
std::string format_plain(T value) {
  if constexpr (std::signed_integral<T>)
    return format_plain(std::int64_t{value});
  else
    return format_plain(std::uint64_t{value});
}

}  // namespace trelmor
