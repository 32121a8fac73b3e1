#pragma once

#include <optional>
#include <string_view>

#include "common/dates/datetime.h"

namespace trelmor {

// What reads as a date in a text cell (date coercion of text columns).
//
// Blanks (spaces, tabs, CR, LF) around the text are ignored. Accepted forms, Y a digit of
// the year (always 4 digits, 0001 to 9999), M of the month, D of the day:
//   YYYY-MM-DD     ISO 8601; month and day exactly 2 digits
//   YYYY/M/D       month and day 1 or 2 digits
//   D.M.YYYY       day first (usual in Russian data); day and month 1 or 2 digits
//   M/D/YYYY       month first (US order); month and day 1 or 2 digits
// Each may be followed by a time of day: the ISO form after "T" or one blank, the other
// forms after one blank. The time is H:MM, H:MM:SS or H:MM:SS.f with 1 to 6 fraction digits
// (more digits are truncated to microseconds); the hour has 1 or 2 digits, minutes and
// seconds exactly 2. Without a time the moment is midnight.
//
// A text that names no real calendar moment is not a date (2023-02-29, 31.04.2024, hour 24,
// minute 60, second 60). Anything else is not a date either: time zones or offsets ("Z",
// "+03:00"), month names, two-digit years, week or ordinal dates, Excel serial numbers,
// two blanks between date and time, a comma as the fraction mark.
std::optional<DateTime> parse_datetime_text(std::string_view text);

}  // namespace trelmor
