#pragma once

#include <QWidget>
#include <optional>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard::view {

// A treemap plot area: the model's rectangles scaled from their 100 x 100 box to the
// widget, filled with their colours at the series' opacity, each labelled at its centre.
// Like the other charts it is named and described, tells the rectangle under the pointer,
// shows a focus frame and offers to save or copy its picture.
class TreemapWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TreemapWidget(PlotArea area, QWidget* parent = nullptr);

  // The rectangle at a position in the widget, if any.
  std::optional<size_t> entry_at(const QPointF& position) const;

 signals:
  void save_image_requested(const QImage& image, const QString& title);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void open_menu(const QPoint& global_position);
  QRectF cell_rect(size_t entry) const;

  PlotArea area_;
  std::optional<size_t> hovered_;
};

}  // namespace trelmor::dashboard::view
