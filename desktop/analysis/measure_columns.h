#pragma once

#include <span>
#include <vector>

#include "common/table/column.h"

namespace trelmor::analysis {

// A column's numeric coercion with missing values replaced by 0, as fractional numbers.
std::vector<double> numbers_or_zero(const Column& column);

// Whether numeric coercion leaves at least one present value: a measure column without one
// would give nothing but zeros.
bool holds_a_number(const Column& column);

// Compensated sum of the present values of a number column (0 when there are none).
double column_sum(const Column& column);
// Mean of the present values of a number column; NaN when there are none.
double column_mean(const Column& column);
// Sample standard deviation (divisor n - 1) of the non-NaN values; NaN below two values.
double sample_std(std::span<const double> values);

}  // namespace trelmor::analysis
