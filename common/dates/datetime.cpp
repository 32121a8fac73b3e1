/*
 * Converts between calendar fields and one signed count of microseconds, always by way of a whole
 * day number. days_from_civil and civil_from_days undo each other for real dates, and day_number
 * rounds down so that the time within a day is never negative. make_datetime and make_date take
 * their fields unchecked, so callers with outside input run is_valid_civil first.
 */
#include "common/dates/datetime.h"

#include <cstdio>

namespace trelmor {

// Howard Hinnant's days-from-civil algorithm.
int64_t days_from_civil(int year, int month, int day) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Rounds down for negative years too: y = -1 gives era -1 and yoe 399, keeping yoe in 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era is 4 and doe is 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(int64_t days) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  // Takes out the leap days before dividing, so the last day of an era, doe 146096, gives 145999 /
  // 365 = 399 and not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap_year(year)) return 29;
  // Needs a month in 1..12, which is why is_valid_civil tests the month before the day.
  return kDays[month - 1];
}

bool is_valid_civil(const CivilDateTime& c) {
  if (c.date.month < 1 || c.date.month > 12) return false;
  if (c.date.day < 1 || c.date.day > days_in_month(c.date.year, c.date.month)) return false;
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59) return false;
  if (c.second < 0 || c.second > 59 || c.micro < 0 || c.micro > 999'999) return false;
  return true;
}

DateTime make_datetime(const CivilDateTime& c) {
  const int64_t days = days_from_civil(c.date.year, c.date.month, c.date.day);
  const int64_t secs = c.hour * 3600LL + c.minute * 60LL + c.second;
  return DateTime{days * kMicrosPerDay + secs * kMicrosPerSecond + c.micro};
}

DateTime make_date(int year, int month, int day) {
  return DateTime{days_from_civil(year, month, day) * kMicrosPerDay};
}

int64_t day_number(DateTime t) {
  int64_t d = t.micros / kMicrosPerDay;
  // Division truncates toward zero, so -1 microsecond would land on day 0; the negative remainder
  // moves it to day -1.
  if (t.micros % kMicrosPerDay < 0) --d;
  return d;
}

DateTime floor_to_day(DateTime t) { return DateTime{day_number(t) * kMicrosPerDay}; }

CivilDateTime to_civil(DateTime t) {
  const int64_t days = day_number(t);
  // Within 0..kMicrosPerDay - 1 even before 1970: micros = -1 becomes 1969-12-31 23:59:59.999999.
  int64_t rest = t.micros - days * kMicrosPerDay;
  CivilDateTime c;
  c.date = civil_from_days(days);
  c.micro = static_cast<int>(rest % kMicrosPerSecond);
  rest /= kMicrosPerSecond;
  c.second = static_cast<int>(rest % 60);
  rest /= 60;
  c.minute = static_cast<int>(rest % 60);
  c.hour = static_cast<int>(rest / 60);
  return c;
}

std::string format_iso_seconds(DateTime t) {
  const CivilDateTime c = to_civil(t);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", c.date.year, c.date.month,
                c.date.day, c.hour, c.minute, c.second);
  return buf;
}

std::string format_iso_date(DateTime t) {
  const CivilDate d = civil_from_days(day_number(t));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace trelmor
