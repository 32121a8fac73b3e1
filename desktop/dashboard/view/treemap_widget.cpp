/*
 * Paints a titled treemap from the first series of its plot area and turns pointer and keyboard
 * input into hover text and a picture menu. Painting and hit testing both go through cell_rect, so
 * the cell that reacts is the one drawn at the current size. The hovered index is the one piece of
 * state that changes: mouse moves and leaving set it, and painting reads it to choose the outline.
 */
#include "desktop/dashboard/view/treemap_widget.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "desktop/dashboard/model/chart_texts.h"
#include "desktop/dashboard/view/chart_interaction.h"
#include "desktop/dashboard/view/chart_style.h"

namespace trelmor::dashboard::view {

namespace {

int title_height(const PlotArea& area) {
  return QFontMetrics(base_font(area.title_font_size, true)).height();
}

}  // namespace

TreemapWidget::TreemapWidget(PlotArea area, QWidget* parent)
    : QWidget(parent), area_(std::move(area)) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setMinimumSize(120, 120);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // Reads the member because the parameter was already moved from.
  describe_chart(this, area_);
  new FocusRing(this);
}

// Maps a model rectangle into the box left by 12-pixel side margins, the title and 18 pixels at
// the bottom. In a box 200 pixels high, y 0 and height 50 fill the lower half. The series list
// must not be empty, and at() throws for an index out of range.
QRectF TreemapWidget::cell_rect(size_t entry) const {
  const int title = title_height(area_);
  const QRectF box(12, 12 + title + 6, width() - 24, height() - title - 36);
  const TreemapRect& r = area_.series.front().rects.at(entry);
  const double sx = box.width() / 100.0, sy = box.height() / 100.0;
  // Model y grows upwards; the widget's downwards.
  return QRectF(box.left() + r.x * sx, box.bottom() - (r.y + r.height) * sy, r.width * sx,
                r.height * sy);
}

std::optional<size_t> TreemapWidget::entry_at(const QPointF& position) const {
  if (area_.series.empty()) return std::nullopt;
  // contains() counts the edges, so a point on a shared edge goes to the lower index.
  for (size_t i = 0; i < area_.series.front().rects.size(); ++i)
    if (cell_rect(i).contains(position)) return i;
  return std::nullopt;
}

void TreemapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ChartStyle& style = chart_style();
  const QFont title_font = base_font(area_.title_font_size, true);
  painter.setFont(title_font);
  painter.setPen(style.axis_label);
  painter.drawText(QRect(0, 6, width(), title_height(area_)), Qt::AlignCenter,
                   QString::fromStdString(area_.title));

  // Within these limits the box from cell_rect would have no positive width or height; the title
  // is already drawn by then.
  if (area_.series.empty() || width() <= 24 || height() <= title_height(area_) + 36) return;
  const Series& s = area_.series.front();
  const QFont label_font = base_font(s.value_font_size);
  painter.setFont(label_font);
  for (size_t i = 0; i < s.rects.size(); ++i) {
    const QRectF cell = cell_rect(i);
    // Colours and texts may be fewer than the rectangles: a missing colour falls back to grey, a
    // missing text leaves the cell unlabelled.
    QColor fill(QString::fromStdString(i < s.item_colours.size() ? s.item_colours[i] : "#cccccc"));
    fill.setAlphaF(static_cast<float>(s.opacity));
    painter.fillRect(cell, fill);
    // The hovered rectangle is outlined.
    painter.setPen(hovered_ == i ? QPen(QColor("#333333"), 2) : QPen(Qt::white, 1));
    painter.drawRect(cell);
    if (i < s.value_texts.size()) {
      painter.setPen(QColor("#222222"));
      const QString text = QFontMetrics(label_font)
                               .elidedText(QString::fromStdString(s.value_texts[i]), Qt::ElideRight,
                                           static_cast<int>(cell.width()) - 4);
      painter.drawText(cell, Qt::AlignCenter, text);
    }
  }
}

void TreemapWidget::mouseMoveEvent(QMouseEvent* event) {
  const std::optional<size_t> entry = entry_at(event->position());
  // Acts only when the pointer crosses into another cell or a gap, so moves within one cell cause
  // no repaint. An entry implies a non-empty series list, which makes front() valid below.
  if (entry != hovered_) {
    hovered_ = entry;
    show_hover_text(this,
                    entry ? QString::fromStdString(entry_text(area_, area_.series.front(), *entry))
                          : QString());
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void TreemapWidget::leaveEvent(QEvent* event) {
  if (hovered_) {
    hovered_.reset();
    show_hover_text(this, QString());
    update();
  }
  QWidget::leaveEvent(event);
}

void TreemapWidget::contextMenuEvent(QContextMenuEvent* event) {
  open_menu(event->reason() == QContextMenuEvent::Keyboard ? keyboard_menu_position(this)
                                                           : event->globalPos());
  event->accept();
}

void TreemapWidget::keyPressEvent(QKeyEvent* event) {
  // Other keys go to the base class, which lets them travel on to the parent.
  if (!is_menu_key(event)) return QWidget::keyPressEvent(event);
  open_menu(keyboard_menu_position(this));
  event->accept();
}

void TreemapWidget::open_menu(const QPoint& global_position) {
  const QString title = QString::fromStdString(area_.title);
  run_chart_menu(this, global_position,
                 [this, title](const QImage& image) { emit save_image_requested(image, title); });
}

}  // namespace trelmor::dashboard::view
