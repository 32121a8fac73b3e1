#include "desktop/report/chart_rule.h"

#include <gtest/gtest.h>

namespace trelmor::report {
namespace {

TEST(ChartRule, ChartsOnlyWhatReads) {
  struct Case {
    ChartKind kind;
    size_t points;
    bool charted;
  };
  const Case cases[] = {
      // One point compares nothing.
      {ChartKind::Bar, 0, false},
      {ChartKind::Bar, 1, false},
      {ChartKind::Line, 1, false},
      {ChartKind::Column, 1, false},
      {ChartKind::Bar, 2, true},
      {ChartKind::Line, 2, true},
      {ChartKind::Column, 2, true},
      // Bars and columns up to 50 categories.
      {ChartKind::Bar, 50, true},
      {ChartKind::Bar, 51, false},
      {ChartKind::Column, 50, true},
      {ChartKind::Column, 51, false},
      // Lines go on for a few hundred points.
      {ChartKind::Line, 51, true},
      {ChartKind::Line, 500, true},
      {ChartKind::Line, 501, false},
      {ChartKind::Line, 1'000'000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(worth_charting(c.kind, c.points), c.charted)
        << static_cast<int>(c.kind) << " with " << c.points << " points";
}

}  // namespace
}  // namespace trelmor::report
