/*
 * Turns a text cell into a DateTime in one left-to-right pass without backtracking.
 * parse_datetime_text trims blanks, lets read_date and then read_time advance one shared Scanner,
 * and requires that no text is left over. The readers check only shape and digit counts; whether
 * the fields name a real moment is decided once at the end, before make_datetime, which checks
 * nothing itself.
 */
#include "common/dates/date_parse.h"

namespace trelmor {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of min..max digits at pos; fails on fewer, or on more than max.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  bool at_end() const { return pos_ == s_.size(); }
  // The '\0' at the end makes accept fail there for any real character, so callers need no end
  // check. accept must not be given '\0' itself, which would match and push pos_ past the end.
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  bool accept(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  size_t digit_run_length() const {
    size_t n = 0;
    while (pos_ + n < s_.size() && is_digit(s_[pos_ + n])) ++n;
    return n;
  }
  std::optional<int> number(size_t min_digits, size_t max_digits) {
    const size_t n = digit_run_length();
    if (n < min_digits || n > max_digits) return std::nullopt;
    int v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (s_[pos_ + i] - '0');
    // The position moves only on success. Callers ask for at most 4 digits, so v cannot overflow.
    pos_ += n;
    return v;
  }
  // Fraction digits after the point, as microseconds; digits past the sixth are dropped.
  std::optional<int> fraction_micros() {
    const size_t n = digit_run_length();
    if (n == 0) return std::nullopt;
    int v = 0;
    // Six rounds whatever n is, padding with zeros: ".25" gives 250000 and ".1234567" gives
    // 123456. The position still skips the whole run.
    for (size_t i = 0; i < 6; ++i) v = v * 10 + (i < n ? s_[pos_ + i] - '0' : 0);
    pos_ += n;
    return v;
  }

 private:
  std::string_view s_;
  size_t pos_ = 0;
};

bool read_time(Scanner& sc, CivilDateTime& out) {
  const auto hour = sc.number(1, 2);
  if (!hour || !sc.accept(':')) return false;
  const auto minute = sc.number(2, 2);
  if (!minute) return false;
  out.hour = *hour;
  out.minute = *minute;
  if (!sc.accept(':')) return true;
  const auto second = sc.number(2, 2);
  if (!second) return false;
  out.second = *second;
  if (!sc.accept('.')) return true;
  const auto micro = sc.fraction_micros();
  if (!micro) return false;
  out.micro = *micro;
  return true;
}

// Reads the date part in any accepted form; `iso` tells whether "T" may introduce the time.
bool read_date(Scanner& sc, CivilDate& out, bool& iso) {
  const size_t lead = sc.digit_run_length();
  // The length of the first run picks the form. Four digits mean year first, and the unchecked
  // dereference below relies on this test.
  if (lead == 4) {
    out.year = *sc.number(4, 4);
    if (sc.accept('-')) {
      iso = true;
      const auto m = sc.number(2, 2);
      if (!m || !sc.accept('-')) return false;
      const auto d = sc.number(2, 2);
      if (!d) return false;
      out.month = *m;
      out.day = *d;
      return true;
    }
    if (!sc.accept('/')) return false;
    const auto m = sc.number(1, 2);
    if (!m || !sc.accept('/')) return false;
    const auto d = sc.number(1, 2);
    if (!d) return false;
    out.month = *m;
    out.day = *d;
    return true;
  }
  const auto first = sc.number(1, 2);
  if (!first) return false;
  // The first separator fixes the field order and must come again: "31.04.2024" is day 31,
  // "4/31/2024" is month 4, and "1.2/2024" fails.
  const bool day_first = sc.accept('.');
  if (!day_first && !sc.accept('/')) return false;
  const auto second = sc.number(1, 2);
  if (!second || !sc.accept(day_first ? '.' : '/')) return false;
  const auto year = sc.number(4, 4);
  if (!year) return false;
  out.year = *year;
  out.day = day_first ? *first : *second;
  out.month = day_first ? *second : *first;
  return true;
}

}  // namespace

std::optional<DateTime> parse_datetime_text(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  Scanner sc(text.substr(b, e - b));

  CivilDateTime c;
  bool iso = false;
  if (!read_date(sc, c.date, iso)) return std::nullopt;
  if (!sc.at_end()) {
    const bool separator = sc.accept(' ') || (iso && sc.accept('T'));
    if (!separator || !read_time(sc, c) || !sc.at_end()) return std::nullopt;
  }
  // Year 0000 has four digits and is_valid_civil does not look at the year's range, so it is
  // refused here.
  if (c.date.year < 1 || !is_valid_civil(c)) return std::nullopt;
  return make_datetime(c);
}

}  // namespace trelmor
