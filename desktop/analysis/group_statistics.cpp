#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

// Not built yet: the step stores nothing.
void run_product_statistics(RunContext&) {}
void run_category_statistics(RunContext&) {}
void run_second_category_statistics(RunContext&) {}

}  // namespace trelmor::analysis
