/*
 * Paints a bar-chart picture with QPainter at six pixel sizes and gathers the pixmaps in one
 * QIcon, so Qt can choose a close size instead of stretching one bitmap.
 */
#include "desktop/app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace trelmor::desktop {

namespace {

QPixmap draw_icon(int size) {
  QPixmap pixmap(size, size);
  // A new QPixmap has undefined contents; the fill also leaves the corners outside the rounded
  // square see-through.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shapes use a 64-unit grid: at size 16 the factor is 0.25, so the 60-unit square covers 15
  // pixels.
  painter.scale(size / 64.0, size / 64.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#366092"));
  painter.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(12, 36, 8, 16));
  painter.drawRect(QRectF(24, 26, 8, 26));
  painter.drawRect(QRectF(36, 30, 8, 22));
  painter.setBrush(QColor("#ff8c1a"));
  painter.drawRect(QRectF(48, 16, 8, 36));
  QPen trend(QColor("#2ecc71"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(trend);
  painter.setBrush(Qt::NoBrush);
  const QPointF points[] = {{14, 30}, {28, 20}, {40, 24}, {52, 10}};
  painter.drawPolyline(points, 4);
  return pixmap;
}

}  // namespace

QIcon app_icon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128, 256}) icon.addPixmap(draw_icon(size));
  return icon;
}

}  // namespace trelmor::desktop
