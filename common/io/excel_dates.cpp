/*
 * Turns Excel's ways of writing dates into DateTime values and tells which cells hold them. A
 * caller can judge a number format by its id or by its code, then convert the cell's serial day
 * count; text in ISO form goes through its own parser instead. The small readers share one
 * convention: they take the text and a position, move the position past what they accept, and
 * return false on a mismatch, upon which the public functions give up.
 */
#include "common/io/detail/excel_dates.h"

#include <cmath>

namespace trelmor {

namespace {

constexpr int64_t kMillisPerDay = 86'400'000;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_date_letter(char c) {
  const char l = ascii_lower(c);
  return l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's';
}

// Needs `at` to be no greater than the text's size, since the subtraction is unsigned; the format
// scan passes an index inside the code.
bool starts_with_nocase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (ascii_lower(text[at + i]) != ascii_lower(word[i])) return false;
  return true;
}

// [h], [hh], [mm], [ss]...: a run of one elapsed-time letter.
bool is_elapsed_time_bracket(std::string_view inside) {
  if (inside.empty()) return false;
  const char first = ascii_lower(inside[0]);
  if (first != 'h' && first != 'm' && first != 's') return false;
  for (char c : inside)
    if (ascii_lower(c) != first) return false;
  return true;
}

// Reads exactly `count` digits at `pos`.
bool read_digits(std::string_view text, size_t& pos, size_t count, int& out) {
  if (text.size() - pos < count) return false;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!is_digit(text[pos + i])) return false;
    value = value * 10 + (text[pos + i] - '0');
  }
  pos += count;
  out = value;
  return true;
}

bool read_char(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// "HH:MM[:SS[.ffffff]]" at pos.
bool read_time(std::string_view text, size_t& pos, CivilDateTime& out) {
  if (!read_digits(text, pos, 2, out.hour) || !read_char(text, pos, ':') ||
      !read_digits(text, pos, 2, out.minute))
    return false;
  if (!read_char(text, pos, ':')) return true;
  if (!read_digits(text, pos, 2, out.second)) return false;
  if (!read_char(text, pos, '.')) return true;
  int micro = 0, digits = 0;
  while (pos < text.size() && is_digit(text[pos])) {
    // Digits past the sixth are consumed but cut off, not rounded: ".1234567" gives 123456.
    if (digits < 6) micro = micro * 10 + (text[pos] - '0'), ++digits;
    ++pos;
  }
  if (digits == 0) return false;
  // Scales a short fraction up to microseconds: ".5" reads as 5 with one digit, and five
  // multiplications make it 500000.
  for (; digits < 6; ++digits) micro *= 10;
  out.micro = micro;
  return true;
}

}  // namespace

std::optional<DateTime> excel_serial_to_datetime(double serial, ExcelDateSystem system) {
  // 3e6 days is past year 9999 in both systems; checking first keeps the rounding in range.
  if (!std::isfinite(serial) || serial < 0 || serial >= 3e6) return std::nullopt;
  // Rounding to whole milliseconds comes before the choice of base day, so a serial a hair under
  // 61 that rounds up to it takes the later rule.
  const int64_t millis = std::llround(serial * static_cast<double>(kMillisPerDay));
  int64_t base_day = 0;
  if (system == ExcelDateSystem::From1904) {
    base_day = days_from_civil(1904, 1, 1);
  } else {
    // Excel counts a 1900-02-29 that never was; serials before it are one day later.
    base_day = millis >= 61 * kMillisPerDay ? days_from_civil(1899, 12, 30)
                                            : days_from_civil(1899, 12, 31);
  }
  const int64_t micros = (base_day * kMillisPerDay + millis) * 1000;
  // The exact limit: the bound of 3e6 above is coarse and still lets through days after
  // 9999-12-31.
  if (micros >= days_from_civil(10000, 1, 1) * kMicrosPerDay) return std::nullopt;
  return DateTime{micros};
}

bool is_builtin_date_format(uint32_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// Looks for a date or time letter outside literals and brackets. The "d" in "[Red]0" is skipped
// with its bracket, whereas "[h]" counts at once; an unclosed quote or bracket makes the answer
// false.
bool is_date_format_code(std::string_view code) {
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '"') {
      const size_t close = code.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;  // the next character is a literal, a padding width or a fill
    } else if (c == '[') {
      const size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) return false;
      if (is_elapsed_time_bracket(code.substr(i + 1, close - i - 1))) return true;
      i = close;
    } else if (is_date_letter(c) || starts_with_nocase(code, i, "AM/PM") ||
               starts_with_nocase(code, i, "A/P")) {
      return true;
    }
  }
  return false;
}

std::optional<DateTime> parse_iso_datetime(std::string_view text) {
  CivilDateTime c;
  size_t pos = 0;
  if (!read_digits(text, pos, 4, c.date.year) || !read_char(text, pos, '-') ||
      !read_digits(text, pos, 2, c.date.month) || !read_char(text, pos, '-') ||
      !read_digits(text, pos, 2, c.date.day))
    return std::nullopt;
  if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
    ++pos;
    if (!read_time(text, pos, c)) return std::nullopt;
  }
  // The branch is empty because the condition itself steps past the 'Z'.
  if (read_char(text, pos, 'Z')) {
  } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    // The offset must be well formed but isn't applied: "12:00+02:00" keeps 12:00.
    ++pos;
    int zh = 0, zm = 0;
    if (!read_digits(text, pos, 2, zh) || !read_char(text, pos, ':') ||
        !read_digits(text, pos, 2, zm))
      return std::nullopt;
  }
  // Leftover characters reject the whole text, so "2024-03-05x" is no date.
  if (pos != text.size() || !is_valid_civil(c)) return std::nullopt;
  return make_datetime(c);
}

bool is_iso_time_of_day(std::string_view text) {
  CivilDateTime c;
  size_t pos = 0;
  // The time must fill the text, so one with a zone such as "12:30Z" is refused.
  return read_time(text, pos, c) && pos == text.size() && is_valid_civil(c);
}

}  // namespace trelmor
