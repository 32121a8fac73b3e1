#include "desktop/dashboard/view/pie_label_layer.h"

#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsPathItem>
#include <QGraphicsSimpleTextItem>
#include <QPainterPath>
#include <QPen>
#include <QPieSeries>
#include <QPieSlice>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "desktop/dashboard/view/chart_style.h"

namespace trelmor::dashboard::view {

namespace {

constexpr double kLabelRadius = 1.22;  // name texts start this many radii from the centre
constexpr double kElbowRadius = 1.1;
constexpr double kShareRadius = 0.62;

// A point at `radius` from the centre in Qt's pie angles: degrees clockwise from 12 o'clock.
QPointF on_circle(QPointF centre, double radius, double degrees) {
  const double a = degrees * std::numbers::pi / 180;
  return {centre.x() + radius * std::sin(a), centre.y() - radius * std::cos(a)};
}

// Text boxes of one side, sorted by their wanted top, pushed apart so that none overlaps the
// next and all stay between `top` and `bottom`.
void spread(std::vector<std::pair<double, size_t>>& wanted, double height, double top,
            double bottom) {
  std::sort(wanted.begin(), wanted.end());
  for (size_t k = 0; k < wanted.size(); ++k) {
    double y = std::max(wanted[k].first, top);
    if (k > 0) y = std::max(y, wanted[k - 1].first + height);
    wanted[k].first = y;
  }
  for (size_t k = wanted.size(); k-- > 0;) {
    double limit = bottom - height;
    if (k + 1 < wanted.size()) limit = std::min(limit, wanted[k + 1].first - height);
    wanted[k].first = std::min(wanted[k].first, limit);
  }
}

}  // namespace

PieLabelLayer::PieLabelLayer(QChart* chart, QPieSeries* series, const QStringList& names,
                             const QStringList& shares)
    : QObject(chart), chart_(chart), series_(series) {
  for (qsizetype i = 0; i < names.size(); ++i) {
    auto* name = new QGraphicsSimpleTextItem(chart);
    name->setFont(base_font(8));
    name->setBrush(chart_style().axis_label);
    name->setZValue(20);
    auto* share = new QGraphicsSimpleTextItem(i < shares.size() ? shares[i] : QString(), chart);
    share->setFont(base_font(8, true));
    // The wedges wear the light "Set3" colours: dark text reads on every one of them.
    share->setBrush(QColor("#222222"));
    share->setZValue(21);
    auto* leader = new QGraphicsPathItem(chart);
    leader->setPen(QPen(QColor("#999999"), 1));
    leader->setZValue(19);
    entries_.push_back({names[i], name, share, leader});
  }
  connect(chart, &QChart::plotAreaChanged, this, &PieLabelLayer::reposition);
}

int PieLabelLayer::shares_shown() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.share_item->isVisible() && !e.share_item->text().isEmpty();
  }));
}

std::vector<QRectF> PieLabelLayer::name_rects() const {
  std::vector<QRectF> rects;
  for (const Entry& e : entries_)
    rects.push_back(e.name_item->mapRectToParent(e.name_item->boundingRect()));
  return rects;
}

void PieLabelLayer::reposition() {
  const QRectF plot = chart_->plotArea();
  const QRectF whole = chart_->rect();
  const QPointF centre = plot.center();
  const double radius = series_->pieSize() * std::min(plot.width(), plot.height()) / 2;
  const QList<QPieSlice*> slices = series_->slices();
  const QFontMetricsF name_metrics(base_font(8));
  // One line of name text and a pixel between neighbours.
  double line = name_metrics.height();
  for (const Entry& e : entries_) line = std::max(line, e.name_item->boundingRect().height());
  line += 1;
  std::vector<std::pair<double, size_t>> left, right;
  std::vector<double> middle(entries_.size(), 0);
  for (size_t i = 0; i < entries_.size() && i < static_cast<size_t>(slices.size()); ++i) {
    const QPieSlice* slice = slices[static_cast<qsizetype>(i)];
    middle[i] = slice->startAngle() + slice->angleSpan() / 2;
    const QPointF elbow = on_circle(centre, radius * kElbowRadius, middle[i]);
    (std::sin(middle[i] * std::numbers::pi / 180) >= 0 ? right : left)
        .emplace_back(elbow.y() - line / 2, i);

    // The share sits inside its wedge only when its box fits between the wedge's edges.
    Entry& e = entries_[i];
    const QRectF box = e.share_item->boundingRect();
    const double half_diagonal = std::hypot(box.width(), box.height()) / 2;
    const double span = std::abs(slice->angleSpan()) * std::numbers::pi / 180;
    // A narrow wedge widens outwards: its share moves out as far as it has to.
    double at = radius * kShareRadius;
    if (span < std::numbers::pi && span > 0) at = std::max(at, half_diagonal / std::sin(span / 2));
    const bool fits =
        !e.share_item->text().isEmpty() && span > 0 && at + half_diagonal <= radius - 1;
    e.share_item->setVisible(fits);
    const QPointF share_centre = on_circle(centre, at, middle[i]);
    e.share_item->setPos(share_centre.x() - box.width() / 2, share_centre.y() - box.height() / 2);
  }
  const double top = whole.top() + 2, bottom = whole.bottom() - 2;
  spread(left, line, top, bottom);
  spread(right, line, top, bottom);
  const auto place = [&](const std::vector<std::pair<double, size_t>>& side, bool on_right) {
    const double text_x = centre.x() + (on_right ? 1 : -1) * radius * kLabelRadius;
    const double room = on_right ? whole.right() - text_x - 2 : text_x - whole.left() - 2;
    for (const auto& [y, i] : side) {
      Entry& e = entries_[i];
      e.name_item->setText(name_metrics.elidedText(e.name, Qt::ElideRight, std::max(0.0, room)));
      const double width = e.name_item->boundingRect().width();
      e.name_item->setPos(on_right ? text_x : text_x - width, y);
      const QPointF anchor = on_circle(centre, radius, middle[i]);
      const QPointF elbow = on_circle(centre, radius * kElbowRadius, middle[i]);
      QPainterPath path(anchor);
      path.lineTo(elbow.x(), y + line / 2);
      path.lineTo(text_x + (on_right ? -2 : 2), y + line / 2);
      e.leader->setPath(path);
    }
  };
  place(left, false);
  place(right, true);
}

}  // namespace trelmor::dashboard::view
