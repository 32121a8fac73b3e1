#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/dates/datetime.h"
#include "common/table/table.h"

namespace trelmor::report {

// The number format a numeric data cell gets from its own value: thousands separated without
// decimals from a magnitude of 1000 up, two decimals below (a missing number counts as below).
enum class NumberFormat : uint8_t { TwoDecimals, Thousands };
NumberFormat number_format_for(double value);

inline constexpr const char* kTwoDecimalsFormat = "0.00";
inline constexpr const char* kThousandsFormat = "#,##0";
inline constexpr const char* kDateTimeFormat = "yyyy-mm-dd hh:mm:ss";

// Text lengths that size a column: how long each value reads as text.
inline constexpr size_t kMissingNumberLength = 3;
inline constexpr size_t kDateTimeLength = 19;
inline constexpr size_t kEmptyCellLength = 4;
// Digits, plus one for a minus sign.
size_t whole_number_length(int64_t value);
// The shortest decimal form that reads back to the same value, always with a decimal point
// and a digit after it ("7.0", "0.1"); infinities read "inf" and "-inf".
size_t fractional_number_length(double value);
size_t true_false_length(bool value);
// A column name as a header cell: its text, or the number when it is named by one.
size_t column_name_length(const ColumnName& name);

// Column width from the longest text length in it: two characters of margin, at most 50.
double column_width(size_t longest_text_length);

// A date-time as the workbook's serial day number (days since 1899-12-30 with Excel's
// count of a 29 February 1900), or nothing before 1900 or after 9999, which workbooks
// cannot show as dates.
std::optional<double> workbook_serial(DateTime moment);

}  // namespace trelmor::report
