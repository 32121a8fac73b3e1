#pragma once

#include <QChartView>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard::view {

// One plot area with pies, bars or lines drawn by Qt Charts, readable and answering back:
// named by its title and described for assistive tools, the hovered entry's text at the
// pointer, a focus frame, and a context menu to save or copy the picture.
class ChartCanvas : public QChartView {
  Q_OBJECT
 public:
  explicit ChartCanvas(const PlotArea& area, QWidget* parent = nullptr);

 signals:
  // "Сохранить как PNG…" was chosen; the owner asks for a file and writes the image.
  void save_image_requested(const QImage& image, const QString& title);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QString title_;
};

}  // namespace trelmor::dashboard::view
