#include "desktop/analysis/analysis_steps.h"

namespace trelmor::analysis {

// Not built yet: the step stores nothing.
void run_correlation(RunContext&) {}

}  // namespace trelmor::analysis
