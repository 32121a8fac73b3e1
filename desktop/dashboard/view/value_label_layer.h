#pragma once

#include <QFont>
#include <QObject>
#include <QPointF>
#include <QString>
#include <vector>

class QChart;
class QAbstractSeries;
class QGraphicsSimpleTextItem;

namespace trelmor::dashboard::view {

// Text labels pinned to data points of one series; they follow the plot area when the
// chart is resized. Qt's own bar labels cannot show our number texts ("1 234"), so every
// value label is drawn here.
class ValueLabelLayer : public QObject {
  Q_OBJECT
 public:
  enum class Placement {
    AboveCentred,      // centred on the point, resting on it (vertical bars)
    BelowCentred,      // centred, hanging from it (negative vertical bars)
    RightCentred,      // starting at the point, vertically centred (horizontal bars)
    LeftCentred,       // ending at the point (negative horizontal bars)
    AboveLeftAligned,  // starting at the point, bottom on it (line labels)
  };

  ValueLabelLayer(QChart* chart, QAbstractSeries* series);

  void add(const QPointF& data_point, const QString& text, const QFont& font, Placement placement);
  void reposition();
  // Lifts a label above an earlier one it would cover, so neighbouring values stay legible.
  void set_avoid_overlap(bool on) { avoid_overlap_ = on; }

 private:
  struct Label {
    QPointF point;
    Placement placement;
    QGraphicsSimpleTextItem* item;
  };
  QChart* chart_;
  QAbstractSeries* series_;
  std::vector<Label> labels_;
  bool avoid_overlap_ = false;
};

}  // namespace trelmor::dashboard::view
