/*
 * Draws one plot area as a chart and works out which entry the pointer is on. A mouse move over a
 * pie or a line goes through text_at, which maps the position into the chart and looks for a wedge
 * or the nearest month; the index found there selects the entry text to show. pointed_ keeps the
 * last text shown this way, so moving and leaving act only on a change. The context menu ends in a
 * signal that carries the image and the title.
 */
#include "desktop/dashboard/view/chart_canvas.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <cmath>
#include <numbers>

#include "desktop/dashboard/model/chart_texts.h"
#include "desktop/dashboard/view/chart_interaction.h"
#include "desktop/dashboard/view/figure_widget.h"

namespace trelmor::dashboard::view {

namespace {

// An area without series counts as bars, which keeps text_at out of the branches that call
// series.front().
SeriesKind kind_of(const PlotArea& area) {
  return area.series.empty() ? SeriesKind::VerticalBars : area.series.front().kind;
}

}  // namespace

// The chart is built from the parameter because area_ is not yet initialised when the base class
// gets its arguments. The hover callback captures the unfinished object, so it must not be called
// before construction ends.
ChartCanvas::ChartCanvas(const PlotArea& area, QWidget* parent)
    // Built with its chart: a view made without one makes a default chart of its own,
    // which setChart() would release and leave behind.
    : QChartView(build_chart(area, [this](const QString& text) { show_hover_text(this, text); }),
                 parent),
      area_(area),
      title_(QString::fromStdString(area.title)) {
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setBackgroundBrush(Qt::white);
  setFocusPolicy(Qt::StrongFocus);
  // Wedges and months are found from the pointer's position, not only over the thin line.
  viewport()->setMouseTracking(true);
  describe_chart(this, area);
  new FocusRing(this);
}

std::optional<size_t> ChartCanvas::wedge_at(const QPointF& at) const {
  const auto* pie = qobject_cast<const QPieSeries*>(chart()->series().value(0));
  if (pie == nullptr) return std::nullopt;
  const QRectF plot = chart()->plotArea();
  const QPointF centre(plot.left() + plot.width() * pie->horizontalPosition(),
                       plot.top() + plot.height() * pie->verticalPosition());
  // The pie's size is a fraction of the plot's shorter side: 0.8 in a plot of 300 by 200 gives a
  // radius of 80.
  const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
  const double dx = at.x() - centre.x(), dy = at.y() - centre.y();
  if (std::hypot(dx, dy) > radius) return std::nullopt;
  // Degrees clockwise from twelve o'clock, as the slices count them.
  const double angle = std::atan2(dx, -dy) * 180 / std::numbers::pi;
  const QList<QPieSlice*> slices = pie->slices();
  for (qsizetype i = 0; i < slices.size(); ++i) {
    const double start = slices[i]->startAngle(), span = slices[i]->angleSpan();
    const double low = std::min(start, start + span);
    // atan2 gives -180 to 180 and fmod keeps the sign, so the distance from the wedge's lower edge
    // is brought into 0 to 360. Due left is -90; for a wedge from 180 to 360 that makes -270, then
    // 90, which is within its span of 180.
    const double into = std::fmod(std::fmod(angle - low, 360.0) + 360.0, 360.0);
    if (into <= std::abs(span)) return static_cast<size_t>(i);
  }
  return std::nullopt;
}

std::optional<size_t> ChartCanvas::month_at(const QPointF& at) const {
  if (chart()->series().isEmpty() || !chart()->plotArea().contains(at)) return std::nullopt;
  const qreal x = chart()->mapToValue(at, chart()->series().front()).x();
  const Series& line = area_.series.front();
  std::optional<size_t> nearest;
  for (size_t i = 0; i < line.dates.size(); ++i) {
    // A month before the visible range is not drawn.
    if (area_.x.date_min && line.dates[i] < *area_.x.date_min) continue;
    // The strict comparison keeps the earlier entry when two months are equally near.
    if (!nearest ||
        std::abs(axis_msecs(line.dates[i]) - x) < std::abs(axis_msecs(line.dates[*nearest]) - x))
      nearest = i;
  }
  return nearest;
}

QString ChartCanvas::text_at(const QPointF& position) const {
  // The plot area and the pie's centre are in the chart's coordinates, so the view's position goes
  // through the scene first.
  const QPointF at = chart()->mapFromScene(mapToScene(position.toPoint()));
  const SeriesKind kind = kind_of(area_);
  if (kind == SeriesKind::Pie) {
    const std::optional<size_t> wedge = wedge_at(at);
    return wedge ? QString::fromStdString(entry_text(area_, area_.series.front(), *wedge))
                 : QString();
  }
  if (kind != SeriesKind::Line) return {};
  const std::optional<size_t> month = month_at(at);
  if (!month) return {};
  QStringList lines;
  // The index comes from the first line's dates and is used in every line, so the lines must hold
  // the same months in the same places. A line too short for it is left out.
  for (const Series& s : area_.series)
    if (*month < s.dates.size()) lines << QString::fromStdString(entry_text(area_, s, *month));
  return lines.join('\n');
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event) {
  QChartView::mouseMoveEvent(event);
  const SeriesKind kind = kind_of(area_);
  if (kind != SeriesKind::Pie && kind != SeriesKind::Line) return;
  const QString text = text_at(event->position());
  if (text != pointed_) {
    pointed_ = text;
    show_hover_text(this, text);
  }
}

void ChartCanvas::leaveEvent(QEvent* event) {
  if (!pointed_.isEmpty()) {
    pointed_.clear();
    show_hover_text(this, QString());
  }
  QChartView::leaveEvent(event);
}

void ChartCanvas::contextMenuEvent(QContextMenuEvent* event) {
  open_menu(event->reason() == QContextMenuEvent::Keyboard ? keyboard_menu_position(this)
                                                           : event->globalPos());
  event->accept();
}

void ChartCanvas::keyPressEvent(QKeyEvent* event) {
  if (!is_menu_key(event)) return QChartView::keyPressEvent(event);
  open_menu(keyboard_menu_position(this));
  event->accept();
}

void ChartCanvas::open_menu(const QPoint& global_position) {
  run_chart_menu(this, global_position,
                 [this](const QImage& image) { emit save_image_requested(image, title_); });
}

}  // namespace trelmor::dashboard::view
