#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

// Not built yet: the step stores nothing.
void run_product_rankings(RunContext&) {}
void run_category_rankings(RunContext&) {}

}  // namespace trelmor::analysis
