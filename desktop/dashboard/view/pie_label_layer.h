#pragma once

#include <QObject>
#include <QStringList>
#include <vector>

class QChart;
class QGraphicsPathItem;
class QGraphicsSimpleTextItem;
class QPieSeries;

namespace trelmor::dashboard::view {

// The pie's texts: each wedge's name outside, joined to its wedge by a leader line and
// moved apart from its neighbours so that none covers another, and its share inside the
// wedge when the text fits there (the pop-up over the wedge still tells it). Laid out again
// whenever the plot area changes.
class PieLabelLayer : public QObject {
  Q_OBJECT
 public:
  PieLabelLayer(QChart* chart, QPieSeries* series, const QStringList& names,
                const QStringList& shares);

  void reposition();
  // How many share texts are on show after the last layout.
  int shares_shown() const;
  // Where the names outside the pie are, in chart coordinates.
  std::vector<QRectF> name_rects() const;

 private:
  struct Entry {
    QString name;
    QGraphicsSimpleTextItem* name_item;
    QGraphicsSimpleTextItem* share_item;
    QGraphicsPathItem* leader;
  };
  QChart* chart_;
  QPieSeries* series_;
  std::vector<Entry> entries_;
};

}  // namespace trelmor::dashboard::view
