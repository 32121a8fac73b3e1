#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/dates/datetime.h"

namespace trelmor {

// The two day-count systems of Excel workbooks.
enum class ExcelDateSystem { From1900, From1904 };

// The moment an Excel date serial stands for, rounded to the nearest millisecond.
// In the 1900 system serial 1 is 1900-01-01 and serial 60 is Excel's non-existent
// 1900-02-29 (read here as 1900-03-01); from serial 61 on days count from 1899-12-30.
// In the 1904 system serial 0 is 1904-01-01. Negative serials and moments past
// 9999-12-31 give nullopt.
std::optional<DateTime> excel_serial_to_datetime(double serial, ExcelDateSystem system);

// Whether a built-in number format (by id) shows a date or a time: 14-22, 45-47 and the
// East Asian 27-36 and 50-58.
bool is_builtin_date_format(uint32_t format_id);

// Whether a custom number format code shows a date or a time: it holds one of the tokens
// d, m, y, h, s (any case) or AM/PM or A/P outside quoted literals, backslash escapes,
// the operand of "_" and "*", and bracketed parts; elapsed-time brackets such as [h],
// [mm] and [ss] do count.
bool is_date_format_code(std::string_view code);

// "YYYY-MM-DD", optionally followed by "T" or a space and "HH:MM", ":SS" and a fraction of
// up to six digits, and an ignored zone suffix ("Z", "+HH:MM", "-HH:MM"). Not a real
// calendar moment: nullopt.
std::optional<DateTime> parse_iso_datetime(std::string_view text);

// Whether the text is a bare time of day, "HH:MM" or "HH:MM:SS" with an optional fraction.
bool is_iso_time_of_day(std::string_view text);

}  // namespace trelmor
