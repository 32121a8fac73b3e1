#pragma once

#include <QChartView>
#include <optional>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard::view {

// One plot area with pies, bars or lines drawn by Qt Charts, readable and answering back:
// named by its title and described for assistive tools, the hovered entry's text at the
// pointer, a focus frame, and a context menu to save or copy the picture, opened by the
// mouse, the Menu key or Shift+F10.
class ChartCanvas : public QChartView {
  Q_OBJECT
 public:
  explicit ChartCanvas(const PlotArea& area, QWidget* parent = nullptr);

  // The text of what lies at a position in the view: the pie's wedge, or the months of a
  // monthly line nearest to it (every line's value at that month); empty over nothing. Bars
  // tell their own entry through their set.
  QString text_at(const QPointF& position) const;

 signals:
  // "Сохранить как PNG…" was chosen; the owner asks for a file and writes the image.
  void save_image_requested(const QImage& image, const QString& title);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void open_menu(const QPoint& global_position);
  std::optional<size_t> wedge_at(const QPointF& at) const;
  std::optional<size_t> month_at(const QPointF& at) const;

  PlotArea area_;
  QString title_;
  QString pointed_;
};

}  // namespace trelmor::dashboard::view
