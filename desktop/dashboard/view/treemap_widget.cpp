#include "desktop/dashboard/view/treemap_widget.h"

#include <QFontMetrics>
#include <QPainter>

#include "desktop/dashboard/view/chart_style.h"

namespace trelmor::dashboard::view {

TreemapWidget::TreemapWidget(PlotArea area, QWidget* parent)
    : QWidget(parent), area_(std::move(area)) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  setMinimumSize(120, 120);
}

void TreemapWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ChartStyle& style = chart_style();
  const QFont title_font = base_font(area_.title_font_size, true);
  const int title_height = QFontMetrics(title_font).height();
  painter.setFont(title_font);
  painter.setPen(style.axis_label);
  painter.drawText(QRect(0, 6, width(), title_height), Qt::AlignCenter,
                   QString::fromStdString(area_.title));

  const QRectF box(12, 12 + title_height + 6, width() - 24, height() - title_height - 36);
  if (area_.series.empty() || box.width() <= 0 || box.height() <= 0) return;
  const Series& s = area_.series.front();
  const double sx = box.width() / 100.0, sy = box.height() / 100.0;
  const QFont label_font = base_font(s.value_font_size);
  painter.setFont(label_font);
  for (size_t i = 0; i < s.rects.size(); ++i) {
    const TreemapRect& r = s.rects[i];
    // Model y grows upwards; the widget's downwards.
    const QRectF cell(box.left() + r.x * sx, box.bottom() - (r.y + r.height) * sy, r.width * sx,
                      r.height * sy);
    QColor fill(QString::fromStdString(i < s.item_colours.size() ? s.item_colours[i] : "#cccccc"));
    fill.setAlphaF(static_cast<float>(s.opacity));
    painter.fillRect(cell, fill);
    painter.setPen(QPen(Qt::white, 1));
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

}  // namespace trelmor::dashboard::view
