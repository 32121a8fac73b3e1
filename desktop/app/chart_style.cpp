/*
 * Holds one process-wide chart style, created on first use; the start setter restores every
 * default, the dashboard setter changes two font sizes.
 */
#include "desktop/app/chart_style.h"

namespace trelmor::desktop {

namespace {

ChartStyle& current_style() {
  static ChartStyle style;
  return style;
}

}  // namespace

const ChartStyle& chart_style() { return current_style(); }

void apply_start_chart_style() { current_style() = ChartStyle{}; }

void apply_dashboard_chart_style() {
  ChartStyle& style = current_style();
  style.base_font_points = 7;
  style.axes_title_points = 9;
}

}  // namespace trelmor::desktop
