#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates/datetime.h"

namespace trelmor::dashboard {

// Chart models: what a chart shows, as plain data. The widgets only draw them, so every
// number and text on a page can be checked without a window.

// Colours are "#rrggbb" texts.
inline constexpr std::string_view DASH_ORANGE = "#ff8c1a";
inline constexpr std::string_view DASH_BORDER = "#dddddd";
inline constexpr std::string_view DASH_GREEN = "#2ecc71";
inline constexpr std::string_view DASH_RED = "#e74c3c";
// The chart style's first series colour, used where a page sets none.
inline constexpr std::string_view kDefaultSeriesColour = "#1f77b4";
inline constexpr std::string_view kOrange = "#ffa500";
inline constexpr std::string_view kSecondCategoryBlue = "#3498db";
inline constexpr std::string_view kBottomGrey = "#cccccc";

enum class SeriesKind {
  Pie,             // wedges: labels, values, value_texts (shares)
  VerticalBars,    // one bar per entry at positions 0, 1, 2, ...
  HorizontalBars,  // the same, lying
  Line,            // points over dates (date axis)
  Treemap,         // rectangles in a 100 x 100 box
};

// A treemap rectangle in box units; (x, y) is the lower-left corner, y grows upwards.
struct TreemapRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Series {
  SeriesKind kind = SeriesKind::Line;
  std::string legend;                     // empty: not shown in a legend
  std::string colour;                     // the whole series
  std::vector<std::string> item_colours;  // per entry (bars, wedges, rectangles); overrides
  double opacity = 1.0;
  double line_width = 1.5;
  bool dashed = false;
  bool circle_markers = false;
  double fill_opacity = 0;  // Line: the area down to zero filled at this opacity (0: none)
  double start_angle = 0;   // Pie: degrees, counter-clockwise from the right

  std::vector<std::string> labels;  // per entry: category or product texts, wedge labels
  std::vector<double> values;       // per entry
  std::vector<DateTime> dates;      // Line: per point
  std::vector<TreemapRect> rects;   // Treemap: per entry

  std::vector<std::string> value_texts;  // per entry; "" for no label
  int value_font_size = 9;
  bool value_bold = false;
  // Line: labels sit this far above their point, in value units.
  double value_label_lift = 0;
  // Entries that could not be drawn, e.g. a negative total in a pie, by label.
  std::vector<std::string> left_out;
};

struct Axis {
  bool visible = true;
  bool inverted = false;      // the first position at the top (horizontal bars)
  bool dates = false;         // a date axis
  double label_rotation = 0;  // tick labels, degrees
  int tick_font_size = 7;
  std::optional<double> min;  // value axes
  std::optional<double> max;
  std::optional<DateTime> date_min;  // date axes
  std::optional<DateTime> date_max;
  bool grid = false;
  bool grid_dashed = false;
  double grid_opacity = 1.0;
};

struct PlotArea {
  std::string title;
  int title_font_size = 9;
  double title_pad = 6;  // points between title and plot area
  Axis x;
  Axis y;
  std::vector<Series> series;
  bool legend = false;
  // A text shown in the middle of the area in place of a chart (axes hidden).
  std::string centre_text;
  // Thousands separator of the area's amounts, value labels and value axis: ',' or ' '.
  char thousands_separator = ',';
};

struct Figure {
  double width_in = 0;
  double height_in = 0;
  std::vector<PlotArea> areas;  // side by side
};

struct ChartPage {
  std::string caption;
  Figure figure;
};

// All chart pages of one rebuild, in notebook order, with the lines the rebuild writes to
// standard output.
struct DashboardPages {
  std::vector<ChartPage> pages;
  std::vector<std::string> output_lines;

  const ChartPage* find(std::string_view caption) const {
    for (const ChartPage& page : pages)
      if (page.caption == caption) return &page;
    return nullptr;
  }
};

}  // namespace trelmor::dashboard
