#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QCategoryAxis;
class QChart;

namespace trelmor::dashboard::view {

// Month ticks of a monthly chart: one tick under each month's point, named by that month
// ("мар 2016"), so no point sits next to the tick of another month. When the labels would
// collide at the chart's width, only every 2nd, 3rd, 4th, 6th or 12th month (or every few
// years) keeps its label, counted from January; the choice is made again on every resize.
class MonthAxisTicks : public QObject {
  Q_OBJECT
 public:
  struct Month {
    qreal at;       // the point's position on the axis
    int index;      // year * 12 + month - 1: thinning keeps calendar-round months
    QString label;  // "мар 2016"
  };

  MonthAxisTicks(QChart* chart, QCategoryAxis* axis, std::vector<Month> months, qreal low,
                 qreal high);

  // Every how many months a label shows at the current width.
  int step() const { return step_; }
  void update_labels();

  // The smallest distance between neighbouring tick positions, in pixels, at which labels
  // of this size and rotation (degrees) do not touch.
  static double label_spacing(double width, double height, double degrees);

 private:
  void set_labels(int step);

  QChart* chart_;
  QCategoryAxis* axis_;
  std::vector<Month> months_;
  qreal low_;
  qreal high_;
  int step_ = 0;
};

}  // namespace trelmor::dashboard::view
