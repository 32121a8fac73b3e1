/*
 * Puts the shared look on charts and axes and converts figure sizes to pixels. The colours and
 * font sizes come from one constant ChartStyle, while an axis also takes its rotation, direction,
 * grid and visibility from its model. Apply the chart style before any settings of the chart's
 * own, as it overwrites them.
 */
#include "desktop/dashboard/view/chart_style.h"

#include <QAbstractAxis>
#include <QChart>
#include <QLegend>
#include <QPen>
#include <QWidget>
#include <cmath>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard::view {

const ChartStyle& chart_style() {
  static const ChartStyle style;
  return style;
}

QFont base_font(int points, bool bold) {
  QFont font;
  // Zero or less, as with the default argument, means the style's base size.
  font.setPointSize(points > 0 ? points : chart_style().base_font_points);
  font.setBold(bold);
  return font;
}

void apply_chart_style(QChart* chart) {
  const ChartStyle& s = chart_style();
  // The theme goes first because setting it replaces brushes, fonts and colours set earlier.
  chart->setTheme(QChart::ChartThemeLight);
  chart->setBackgroundBrush(Qt::white);
  chart->setBackgroundRoundness(0);
  chart->setPlotAreaBackgroundBrush(Qt::white);
  chart->setPlotAreaBackgroundVisible(true);
  chart->setDropShadowEnabled(false);
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setTitleFont(base_font(s.title_font_points, true));
  chart->setTitleBrush(s.axis_label);
  chart->legend()->setFont(base_font());
  chart->legend()->setLabelColor(s.axis_label);
  // The legend starts hidden; a chart that needs one turns it on after this call.
  chart->legend()->setVisible(false);
}

void apply_axis_style(QAbstractAxis* axis, const Axis& model) {
  const ChartStyle& s = chart_style();
  axis->setLinePen(QPen(s.frame, 1));
  axis->setLabelsColor(s.tick_label);
  axis->setLabelsFont(base_font(model.tick_font_size));
  axis->setTitleFont(base_font(s.title_font_points, true));
  axis->setTitleBrush(s.axis_label);
  // Qt turns labels clockwise for positive angles and takes whole degrees, so a model rotation of
  // 22.5 becomes -23.
  axis->setLabelsAngle(-static_cast<int>(std::lround(model.label_rotation)));
  axis->setReverse(model.inverted);
  QColor grid = s.grid;
  grid.setAlphaF(static_cast<float>(model.grid_opacity));
  QPen grid_pen(grid, 1, model.grid_dashed ? Qt::DashLine : Qt::SolidLine);
  axis->setGridLinePen(grid_pen);
  axis->setGridLineVisible(model.grid);
  axis->setMinorGridLineVisible(false);
  axis->setVisible(model.visible);
}

QSize figure_pixels(const Figure& figure, const QWidget* widget) {
  // Without a widget 96 dots per inch are assumed: 5.2 x 2.2 inches become 499 x 211 pixels.
  const double dpi_x = widget ? widget->logicalDpiX() : 96.0;
  const double dpi_y = widget ? widget->logicalDpiY() : 96.0;
  return QSize(static_cast<int>(std::lround(figure.width_in * dpi_x)),
               static_cast<int>(std::lround(figure.height_in * dpi_y)));
}

}  // namespace trelmor::dashboard::view
