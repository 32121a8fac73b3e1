#pragma once

#include <QWidget>

#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/view/chart_interaction.h"

class QChart;

namespace trelmor::dashboard::view {

// One chart model drawn: plot areas side by side, each a Qt chart, a treemap or a centred
// text. Its size hint is the figure's size at the screen's logical resolution; it grows with
// its page.
class FigureWidget : public QWidget {
  Q_OBJECT
 public:
  explicit FigureWidget(const Figure& figure, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 signals:
  // A chart's "Сохранить как PNG…": its image and title, for the owner to save.
  void save_image_requested(const QImage& image, const QString& title);

 private:
  Figure figure_;
};

// A naive date-time as the local moment the date axis shows with the same calendar fields,
// in milliseconds.
qreal axis_msecs(DateTime t);

// The Qt chart of one plot area with pies, bars or lines (not treemaps or texts); `hover`
// hears the text of the entry under the pointer.
QChart* build_chart(const PlotArea& area);
QChart* build_chart(const PlotArea& area, const HoverSink& hover);

}  // namespace trelmor::dashboard::view
