#include "desktop/dashboard/view/month_axis.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace trelmor::dashboard::view {

namespace {

constexpr double kGap = 4;  // pixels between neighbouring labels
constexpr double kQtLabelPadding = 5;

}  // namespace

MonthAxisTicks::MonthAxisTicks(QChart* chart, QCategoryAxis* axis, std::vector<Month> months,
                               qreal low, qreal high)
    : QObject(chart),
      chart_(chart),
      axis_(axis),
      months_(std::move(months)),
      low_(low),
      high_(high) {
  axis_->setRange(low_, high_);
  axis_->setStartValue(low_);
  axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  set_labels(1);
  connect(chart_, &QChart::plotAreaChanged, this, &MonthAxisTicks::update_labels);
}

double MonthAxisTicks::label_spacing(double width, double height, double degrees) {
  // Labels turned by the same angle are parallel boxes: they stay apart when their offset
  // clears either the box's height across the text or its width along it.
  const double angle = std::abs(degrees) * std::numbers::pi / 180;
  const double across = std::sin(angle) > 1e-6 ? (height + kGap) / std::sin(angle) : INFINITY;
  const double along = std::cos(angle) > 1e-6 ? (width + kGap) / std::cos(angle) : INFINITY;
  return std::min(across, along);
}

void MonthAxisTicks::update_labels() {
  const double plot_width = chart_->plotArea().width();
  if (months_.empty() || plot_width <= 0 || !(high_ > low_)) return;
  const QFontMetricsF metrics(axis_->labelsFont());
  double widest = 0;
  for (const Month& m : months_) widest = std::max(widest, metrics.horizontalAdvance(m.label));
  const double needed = label_spacing(widest, metrics.height(), axis_->labelsAngle());
  // Months differ in length; the shortest gap between neighbours decides.
  double month_pixels = INFINITY;
  for (size_t i = 1; i < months_.size(); ++i)
    month_pixels = std::min(month_pixels, (months_[i].at - months_[i - 1].at) /
                                              std::max(1, months_[i].index - months_[i - 1].index) *
                                              plot_width / (high_ - low_));
  // Qt also shortens a label to "..." when its turned box is wider than the axis' width
  // shared out among all labels (plus one), less padding on both sides.
  const double angle = std::abs(axis_->labelsAngle()) * std::numbers::pi / 180;
  const double turned_width =
      widest * std::cos(angle) + metrics.height() * std::sin(angle) + 2 * kQtLabelPadding;
  const auto shown = [&](int step) {
    return std::count_if(months_.begin(), months_.end(), [&](const Month& m) {
      return m.at >= low_ && m.at <= high_ && m.index % step == 0;
    });
  };
  int step = 1;
  for (int candidate : {1, 2, 3, 4, 6, 12, 24, 36, 60, 120}) {
    step = candidate;
    const bool apart = !std::isfinite(month_pixels) || candidate * month_pixels >= needed;
    const bool whole = plot_width / static_cast<double>(shown(candidate) + 1) >= turned_width;
    if (apart && whole) break;
  }
  if (step != step_) set_labels(step);
}

void MonthAxisTicks::set_labels(int step) {
  step_ = step;
  for (const QString& label : axis_->categoriesLabels()) axis_->remove(label);
  for (const Month& m : months_)
    if (m.at >= low_ && m.at <= high_ && m.index % step == 0) axis_->append(m.label, m.at);
}

}  // namespace trelmor::dashboard::view
