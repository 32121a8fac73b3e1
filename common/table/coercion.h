#pragma once

#include "common/table/column.h"

namespace trelmor {

// Numeric coercion: every value that does not read as a number becomes missing.
//   int64 and float64 columns are returned as they are; true/false become 1/0 (int64);
//   texts are read with parse_number (common/text/number_parse.h), each distinct text once;
//   date-times become missing; a mixed column is converted cell by cell.
// A text or mixed source gives int64 when at least one value is present and every present
// value is a whole number written without point or exponent (a float64 cell counts as
// fractional), float64 otherwise. A date-time source gives an all-missing float64 column.
Column to_numeric(const Column& column);

// Date coercion: every value that does not read as a date becomes missing. The result is
// always a date-time column. Date-times stay; texts are read with parse_datetime_text
// (common/dates/date_parse.h), each distinct text once; numbers and true/false become
// missing; a mixed column is converted cell by cell.
Column to_datetime(const Column& column);

}  // namespace trelmor
