#pragma once

#include <QWidget>

#include "desktop/dashboard/model/chart_model.h"

namespace trelmor::dashboard::view {

// A treemap plot area: the model's rectangles scaled from their 100 x 100 box to the
// widget, filled with their colours at the series' opacity, each labelled at its centre.
class TreemapWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TreemapWidget(PlotArea area, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PlotArea area_;
};

}  // namespace trelmor::dashboard::view
