#pragma once

#include <string_view>

namespace trelmor::desktop {

// Program-wide colours of the dashboard and the summary side panel.
inline constexpr std::string_view DASH_ORANGE = "#ff8c1a";  // monthly revenue, "top" bars
inline constexpr std::string_view DASH_BORDER = "#dddddd";  // chart frames, KPI card borders
inline constexpr std::string_view DASH_GREEN = "#2ecc71";   // a non-negative KPI change
inline constexpr std::string_view DASH_RED = "#e74c3c";     // a negative KPI change

// The appearance every chart inherits unless it sets a value itself. Set at program start,
// then tightened for the compact dashboard at the end of the window's construction.
struct ChartStyle {
  bool white_grid = true;  // white plot area with grid lines
  std::string_view axes_frame_colour = DASH_BORDER;
  std::string_view axis_label_colour = "#333333";
  std::string_view tick_label_colour = "#666666";
  bool bold_axes_titles = true;
  int base_font_points = 10;
  int axes_title_points = 0;  // 0: the theme's default
};

// The style in force; charts read it when they are drawn.
const ChartStyle& chart_style();
// At program start: the white-grid theme with its default title size, base font 10 pt.
void apply_start_chart_style();
// At the end of the window's construction: base font 7 pt, axes titles 9 pt.
void apply_dashboard_chart_style();

}  // namespace trelmor::desktop
