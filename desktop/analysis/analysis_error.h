#pragma once

#include <stdexcept>

namespace trelmor::analysis {

// A failure of the analysis itself: a step that cannot work with the table it was given, or
// a model that cannot be fitted. Callers that catch std::runtime_error or std::exception
// catch it too. Argument errors of the numeric routines (mismatched lengths, too few values)
// stay std::invalid_argument, as for any library function.
class AnalysisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace trelmor::analysis
