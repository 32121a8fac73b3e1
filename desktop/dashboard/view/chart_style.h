#pragma once

#include <QColor>
#include <QFont>
#include <QSize>

class QAbstractAxis;
class QChart;
class QWidget;

namespace trelmor::dashboard {
struct Axis;
struct Figure;
}  // namespace trelmor::dashboard

namespace trelmor::dashboard::view {

// The program-wide chart style every chart starts from: a white plot area with grid lines,
// the axes frame in DASH_BORDER, axis labels #333333, tick labels #666666, bold axis titles,
// base font 7 and titles 9 points. A chart sets only what its model sets beyond this.
struct ChartStyle {
  QColor frame{"#dddddd"};
  QColor axis_label{"#333333"};
  QColor tick_label{"#666666"};
  QColor grid{"#e5e5e5"};
  int base_font_points = 7;
  int title_font_points = 9;
};

const ChartStyle& chart_style();

QFont base_font(int points = 0, bool bold = false);
// The chart's background, plot area, legend and title from the style.
void apply_chart_style(QChart* chart);
// Frame, tick labels, grid and font of one axis, then the model's own settings.
void apply_axis_style(QAbstractAxis* axis, const Axis& model);

// A figure size in inches as pixels at the widget's logical resolution.
QSize figure_pixels(const Figure& figure, const QWidget* widget);

}  // namespace trelmor::dashboard::view
