#include "desktop/analysis/analysis_error.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "desktop/analysis/results_storage.h"
#include "desktop/analysis/statistics/holt_winters.h"

namespace trelmor::analysis {
namespace {

// The analysis's own failures have their own type, and callers that only know standard
// exceptions still catch them with their message.
TEST(AnalysisError, IsTheTypeOfTheAnalysisFailures) {
  EXPECT_THROW(ResultsStorage{}.get("Общие_показатели"), AnalysisError);
  // Too short a series for a seasonal model.
  EXPECT_THROW(fit_holt_winters(std::vector<double>(5, 1.0), Seasonality::Additive, 7),
               AnalysisError);
  try {
    ResultsStorage{}.get("Нет_такой");
    ADD_FAILURE() << "an absent table was found";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "no result table named \"Нет_такой\"");
  }
}

}  // namespace
}  // namespace trelmor::analysis
