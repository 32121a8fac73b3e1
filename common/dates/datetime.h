#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace trelmor {

// A naive calendar moment (no time zone): microseconds since 1970-01-01T00:00:00.
struct DateTime {
  int64_t micros = 0;
  auto operator<=>(const DateTime&) const = default;
};

constexpr int64_t kMicrosPerSecond = 1'000'000;
constexpr int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

struct CivilDateTime {
  CivilDate date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int micro = 0;
};

// Days since 1970-01-01 in the proleptic Gregorian calendar.
int64_t days_from_civil(int year, int month, int day);
CivilDate civil_from_days(int64_t days);

bool is_leap_year(int year);
int days_in_month(int year, int month);
// True when the fields name a real calendar moment.
bool is_valid_civil(const CivilDateTime& c);

DateTime make_datetime(const CivilDateTime& c);
DateTime make_date(int year, int month, int day);
CivilDateTime to_civil(DateTime t);

// Midnight of the day that holds t.
DateTime floor_to_day(DateTime t);
// Day number since 1970-01-01 of the day that holds t (floors for moments before 1970).
int64_t day_number(DateTime t);

// "YYYY-MM-DDTHH:MM:SS", fractions of a second dropped.
std::string format_iso_seconds(DateTime t);
// "YYYY-MM-DD".
std::string format_iso_date(DateTime t);

}  // namespace trelmor
