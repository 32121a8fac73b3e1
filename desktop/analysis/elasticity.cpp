#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

// Not built yet: the step stores nothing.
void run_elasticity(RunContext&) {}

}  // namespace trelmor::analysis
