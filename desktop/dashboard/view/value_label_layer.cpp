/*
 * Keeps text labels beside the data points of one series. Adding a label only creates its item;
 * reposition gives it a place and decides whether it shows, on each plot area change or when
 * called directly. Labels added after the last layout therefore need another one.
 */
#include "desktop/dashboard/view/value_label_layer.h"

#include <QBrush>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <algorithm>

#include "desktop/dashboard/view/chart_style.h"

namespace trelmor::dashboard::view {

ValueLabelLayer::ValueLabelLayer(QChart* chart, QAbstractSeries* series)
    : QObject(chart), chart_(chart), series_(series) {
  connect(chart, &QChart::plotAreaChanged, this, &ValueLabelLayer::reposition);
}

void ValueLabelLayer::add(const QPointF& data_point, const QString& text, const QFont& font,
                          Placement placement) {
  // As a child of the chart, the item is deleted with it and positioned in chart coordinates, the
  // same ones mapToPosition returns.
  auto* item = new QGraphicsSimpleTextItem(text, chart_);
  item->setFont(font);
  item->setBrush(chart_style().axis_label);
  item->setZValue(20);
  labels_.push_back({data_point, placement, item});
}

void ValueLabelLayer::reposition() {
  const QRectF plot = chart_->plotArea();
  std::vector<QRectF> placed;
  for (const Label& label : labels_) {
    const QPointF at = chart_->mapToPosition(label.point, series_);
    const QRectF box = label.item->boundingRect();
    QPointF top_left;
    switch (label.placement) {
      case Placement::AboveCentred:
        top_left = {at.x() - box.width() / 2, at.y() - box.height()};
        break;
      case Placement::BelowCentred: top_left = {at.x() - box.width() / 2, at.y()}; break;
      case Placement::RightCentred: top_left = {at.x() + 2, at.y() - box.height() / 2}; break;
      case Placement::LeftCentred:
        top_left = {at.x() - box.width() - 2, at.y() - box.height() / 2};
        break;
      case Placement::AboveLeftAligned: top_left = {at.x(), at.y() - box.height()}; break;
    }
    // A point outside the visible range (the cut first month) shows no label.
    const bool visible = plot.adjusted(-1, -box.height() - 1, 1, 1).contains(at);
    // Earlier labels keep their place and later ones move up, whatever their placement. A box 12
    // high that hits one whose top is 95 moves to 83; touching edges do not count as a hit. After
    // three moves it stays where it is, even if it still overlaps. Hidden labels are not recorded,
    // so they push nothing away.
    if (avoid_overlap_ && visible) {
      for (int tries = 0; tries < 3; ++tries) {
        const QRectF here(top_left, box.size());
        const auto hit = std::find_if(placed.begin(), placed.end(),
                                      [&](const QRectF& r) { return r.intersects(here); });
        if (hit == placed.end()) break;
        top_left.setY(hit->top() - box.height());
      }
      placed.emplace_back(top_left, box.size());
    }
    label.item->setPos(top_left);
    label.item->setVisible(visible);
  }
}

}  // namespace trelmor::dashboard::view
