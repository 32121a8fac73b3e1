#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

// Not built yet: the step stores nothing.
void run_product_abc_xyz(RunContext&) {}
void run_category_abc_xyz(RunContext&) {}

}  // namespace trelmor::analysis
