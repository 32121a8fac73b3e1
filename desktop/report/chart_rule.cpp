/*
 * Sets a lower bound of two points for every chart and an inclusive upper bound chosen by kind.
 */
#include "desktop/report/chart_rule.h"

namespace trelmor::report {

bool worth_charting(ChartKind kind, size_t points) {
  if (points < 2) return false;
  switch (kind) {
    case ChartKind::Bar:
    case ChartKind::Column: return points <= kMaxBarCategories;
    case ChartKind::Line: return points <= kMaxLinePoints;
  }
  return false;
}

}  // namespace trelmor::report
