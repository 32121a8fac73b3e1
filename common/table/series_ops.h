#pragma once

#include "common/table/column.h"

namespace trelmor {

// Row-to-row changes of a number column (int64, float64, bool, or mixed without texts and
// date-times; anything else throws TableError). Both give float64 columns.

// Percentage change: missing for the first row; for each later row
// (this / previous - 1) * 100 in floating point; +inf or -inf (the sign of this value)
// after a previous value of 0; missing when both are 0 or either is missing.
Column pct_change(const Column& values);

// Moving average over 3 rows with at least 1 value: the mean of the present values among
// this row and the up to two rows before it; missing only when all of them are missing.
Column moving_average_3(const Column& values);

}  // namespace trelmor
