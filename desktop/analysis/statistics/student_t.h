#pragma once

namespace trelmor::analysis {

// Two-sided p-value of a t statistic under Student's t distribution with the given degrees
// of freedom (> 0): the probability of a value at least as far from 0 as |t|. An infinite
// t gives 0; a NaN t or non-positive degrees of freedom give NaN.
double two_sided_t_p_value(double t, double degrees_of_freedom);

}  // namespace trelmor::analysis
