#include "desktop/dashboard/view/figure_widget.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <set>

#include "desktop/dashboard/view/chart_style.h"
#include "desktop/dashboard/view/treemap_widget.h"
#include "desktop/dashboard/view/value_label_layer.h"

namespace trelmor::dashboard::view {

namespace {

using Placement = ValueLabelLayer::Placement;

QString qt(const std::string& s) { return QString::fromStdString(s); }

// A naive date-time as the local moment the date axis shows with the same calendar fields.
qreal axis_msecs(DateTime t) {
  const CivilDateTime c = to_civil(t);
  const QDateTime local(QDate(c.date.year, c.date.month, c.date.day),
                        QTime(c.hour, c.minute, c.second));
  return static_cast<qreal>(local.toMSecsSinceEpoch());
}

// Ticks and grid lines of a date axis at month starts, every 1, 2, 3, 4, 6 or 12 months so that
// at most `max_labels` show; evenly spaced date ticks would fall between months and name the
// wrong one.
void set_month_ticks(QCategoryAxis* axis, qreal low, qreal high, int max_labels) {
  axis->setRange(low, high);
  axis->setStartValue(low);
  axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  const QDate low_date = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(low)).date();
  QDate month(low_date.year(), low_date.month(), 1);
  const auto at = [](QDate d) {
    return static_cast<qreal>(QDateTime(d, QTime()).toMSecsSinceEpoch());
  };
  if (at(month) < low) month = month.addMonths(1);
  int months = 0;
  for (QDate m = month; at(m) <= high; m = m.addMonths(1)) ++months;
  int step = 12;
  for (int candidate : {1, 2, 3, 4, 6})
    if ((months + candidate - 1) / candidate <= max_labels) {
      step = candidate;
      break;
    }
  if (step == 12) step = 12 * std::max(1, (months + 12 * max_labels - 1) / (12 * max_labels));
  // Round months (January, April, ...) for steps that divide the year.
  while ((month.month() - 1) % std::min(step, 12) != 0) month = month.addMonths(1);
  for (; at(month) <= high; month = month.addMonths(step))
    axis->append(month.toString("yyyy-MM"), at(month));
}

// Category axes need distinct labels; a repeated entry (top and bottom group) gets
// invisible zero-width spaces.
QStringList distinct_labels(const std::vector<std::string>& labels) {
  QStringList out;
  std::set<QString> seen;
  for (const std::string& label : labels) {
    QString text = qt(label);
    while (seen.contains(text)) text += QChar(0x200B);
    seen.insert(text);
    out << text;
  }
  return out;
}

// Ticks at round multiples (1, 2, 2.5 or 5 times a power of ten), about `count` of them.
double nice_step(double span, int count) {
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

void set_nice_ticks(QValueAxis* axis, double low, double high, int count, bool widen) {
  const double step = nice_step(high - low, count);
  if (widen) {
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
  }
  axis->setRange(low, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat("%.0f");
}

// The value range with room for the labels beyond the bars' ends.
std::pair<double, double> bar_range(const Series& s) {
  double low = 0, high = 0;
  for (double v : s.values)
    if (std::isfinite(v)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  if (low == high) high = 1;
  const double room = s.kind == SeriesKind::HorizontalBars ? 0.18 : 0.1;
  return {low < 0 ? low * (1 + room) : 0, high > 0 ? high * (1 + room) : 0};
}

void add_bars(QChart* chart, const PlotArea& area, const Series& s, bool small_chart) {
  const bool horizontal = s.kind == SeriesKind::HorizontalBars;
  // Qt puts category 0 at the bottom of a lying bar chart; the model's inverted axis means
  // the first entry at the top, so the entries go in from the last.
  const bool flip = horizontal ? area.y.inverted : area.x.inverted;
  const size_t n = s.values.size();
  const auto entry_at = [&](size_t position) { return flip ? n - 1 - position : position; };

  auto* set = new QBarSet(QString());
  // Two colours at most: the first entry's colour marks the selected (top) bars.
  QColor base(qt(s.colour.empty() ? std::string(kDefaultSeriesColour) : s.colour));
  if (!s.item_colours.empty()) {
    base = QColor(qt(s.item_colours.back()));
    set->setSelectedColor(QColor(qt(s.item_colours.front())));
  }
  set->setColor(base);
  set->setBorderColor(base);
  set->setLabelColor(chart_style().axis_label);
  std::vector<std::string> labels_in_order;
  for (size_t p = 0; p < n; ++p) {
    const size_t i = entry_at(p);
    set->append(std::isfinite(s.values[i]) ? s.values[i] : 0);
    labels_in_order.push_back(i < s.labels.size() ? s.labels[i] : std::string());
    if (i < s.item_colours.size() && s.item_colours[i] == s.item_colours.front() &&
        s.item_colours[i] != s.item_colours.back())
      set->selectBar(static_cast<int>(p));
  }

  QAbstractBarSeries* series = horizontal
                                   ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                   : static_cast<QAbstractBarSeries*>(new QBarSeries);
  series->append(set);
  series->setBarWidth(0.8);
  series->setLabelsVisible(false);
  chart->addSeries(series);

  auto* categories = new QBarCategoryAxis;
  categories->append(distinct_labels(labels_in_order));
  auto* values = new QValueAxis;
  const auto [low, high] = bar_range(s);
  chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  series->attachAxis(categories);
  series->attachAxis(values);
  apply_axis_style(categories, horizontal ? area.y : area.x);
  apply_axis_style(values, horizontal ? area.x : area.y);
  categories->setReverse(false);
  set_nice_ticks(values, low, high, small_chart ? 3 : 6, false);

  auto* labels = new ValueLabelLayer(chart, series);
  const QFont font = base_font(s.value_font_size, s.value_bold);
  for (size_t p = 0; p < n; ++p) {
    const size_t i = entry_at(p);
    if (i >= s.value_texts.size()) continue;
    const double v = std::isfinite(s.values[i]) ? s.values[i] : 0;
    const double at = static_cast<double>(p);
    const QPointF point = horizontal ? QPointF(v, at) : QPointF(at, v);
    const Placement placement = horizontal
                                    ? (v < 0 ? Placement::LeftCentred : Placement::RightCentred)
                                    : (v < 0 ? Placement::BelowCentred : Placement::AboveCentred);
    labels->add(point, qt(s.value_texts[i]), font, placement);
  }
}

void add_pie(QChart* chart, const Series& s) {
  // Two rings of the same wedges: the coloured one labelled outside with the category, a
  // transparent one on top labelled inside with the share.
  auto* wedges = new QPieSeries;
  auto* shares = new QPieSeries;
  for (QPieSeries* pie : {wedges, shares}) {
    // 0 degrees is 12 o'clock in Qt, clockwise: counter-clockwise from the top.
    pie->setPieStartAngle(0);
    pie->setPieEndAngle(-360);
    pie->setPieSize(0.62);
  }
  double total = 0;
  for (double v : s.values) total += v;
  for (size_t i = 0; i < s.values.size(); ++i) {
    QPieSlice* wedge = wedges->append(qt(s.labels[i]), s.values[i]);
    const QColor colour(qt(i < s.item_colours.size() ? s.item_colours[i] : s.colour));
    wedge->setColor(colour);
    // A whole pie has no edge to mark: a white seam would run from the centre to the top.
    wedge->setBorderColor(s.values.size() == 1 ? colour : QColor(Qt::white));
    wedge->setLabelVisible(true);
    wedge->setLabelPosition(QPieSlice::LabelOutside);
    wedge->setLabelFont(base_font(8));
    wedge->setLabelColor(chart_style().axis_label);
    wedge->setLabelArmLengthFactor(0.08);
    QPieSlice* share =
        shares->append(i < s.value_texts.size() ? qt(s.value_texts[i]) : QString(), s.values[i]);
    share->setColor(Qt::transparent);
    share->setBorderColor(Qt::transparent);
    share->setLabelVisible(true);
    // A narrow wedge has room for its share only along its radius.
    share->setLabelPosition(s.values[i] < 0.08 * total ? QPieSlice::LabelInsideNormal
                                                       : QPieSlice::LabelInsideHorizontal);
    share->setLabelFont(base_font(8, true));
    share->setLabelColor(Qt::white);
  }
  chart->addSeries(wedges);
  chart->addSeries(shares);
}

void add_lines(QChart* chart, const PlotArea& area) {
  auto* x = new QCategoryAxis;
  auto* y = new QValueAxis;
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  double low = INFINITY, high = -INFINITY;
  qreal first = INFINITY, last = -INFINITY;
  size_t points = 0;
  bool labelled = false;
  for (const Series& s : area.series) {
    labelled = labelled || !s.value_texts.empty();
    auto* line = new QLineSeries;
    line->setName(qt(s.legend));
    for (size_t i = 0; i < s.values.size(); ++i) {
      if (!std::isfinite(s.values[i])) continue;
      const qreal at = axis_msecs(s.dates[i]);
      line->append(at, s.values[i]);
      low = std::min(low, s.values[i]);
      high = std::max(high, s.values[i]);
      first = std::min(first, at);
      last = std::max(last, at);
    }
    points = std::max(points, s.values.size());
    QColor colour(qt(s.colour.empty() ? std::string(kDefaultSeriesColour) : s.colour));
    QPen pen(colour, s.line_width * 1.3, s.dashed ? Qt::DashLine : Qt::SolidLine);
    line->setPen(pen);
    if (s.circle_markers) {
      line->setPointsVisible(true);
      line->setMarkerSize(6);
    }
    if (s.fill_opacity > 0) {
      auto* zero = new QLineSeries;
      for (const QPointF& p : line->points()) zero->append(p.x(), 0);
      auto* area_series = new QAreaSeries(line, zero);
      // An area series does not own its boundary lines.
      line->setParent(area_series);
      zero->setParent(area_series);
      QColor fill = colour;
      fill.setAlphaF(static_cast<float>(s.fill_opacity));
      area_series->setBrush(fill);
      area_series->setPen(Qt::NoPen);
      chart->addSeries(area_series);
      area_series->attachAxis(x);
      area_series->attachAxis(y);
      // The line itself is drawn again on top of its fill.
      auto* top = new QLineSeries;
      top->append(line->points());
      top->setPen(pen);
      top->setPointsVisible(s.circle_markers);
      top->setMarkerSize(6);
      line = top;
    }
    chart->addSeries(line);
    line->attachAxis(x);
    line->attachAxis(y);
    if (!s.value_texts.empty()) {
      auto* labels = new ValueLabelLayer(chart, line);
      const QFont font = base_font(s.value_font_size, s.value_bold);
      for (size_t i = 0; i < s.values.size() && i < s.value_texts.size(); ++i)
        if (!s.value_texts[i].empty())
          labels->add(QPointF(axis_msecs(s.dates[i]), s.values[i] + s.value_label_lift),
                      qt(s.value_texts[i]), font, Placement::AboveLeftAligned);
      labels->set_avoid_overlap(true);
    }
  }
  const qreal day = 86'400'000.0;
  qreal x_min = area.x.date_min ? axis_msecs(*area.x.date_min) : first;
  qreal x_max = area.x.date_max ? axis_msecs(*area.x.date_max) : last;
  if (!(x_max > x_min)) {
    x_min -= 15 * day;
    x_max += 15 * day;
  } else {
    const qreal pad = (x_max - x_min) * 0.03;
    // Labels start at their point: the last one needs room to the right.
    x_max += labelled ? (x_max - x_min) * 0.12 : pad;
    if (!area.x.date_min) x_min -= pad;
  }
  const bool small_chart = area.title_font_size > 0 && points <= 13 && labelled;
  set_month_ticks(x, x_min, x_max, small_chart ? 6 : 12);
  if (area.y.min && area.y.max && *area.y.max > *area.y.min) {
    set_nice_ticks(y, *area.y.min, *area.y.max, small_chart ? 4 : 6, false);
  } else if (std::isfinite(low)) {
    const double pad = high > low ? (high - low) * 0.08 : std::max(1.0, std::abs(high) * 0.1);
    set_nice_ticks(y, low - pad, high + pad, 6, true);
  }
  apply_axis_style(x, area.x);
  apply_axis_style(y, area.y);
  if (area.legend) {
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    for (QLegendMarker* marker : chart->legend()->markers())
      marker->setVisible(!marker->label().isEmpty());
  }
}

QWidget* text_widget(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(qt(text), parent);
  label->setAlignment(Qt::AlignCenter);
  label->setFont(base_font(chart_style().title_font_points + 1));
  label->setStyleSheet("QLabel { background: white; color: #333333; }");
  return label;
}

QWidget* area_widget(const PlotArea& area, QWidget* parent) {
  if (!area.centre_text.empty()) return text_widget(area.centre_text, parent);
  if (!area.series.empty() && area.series.front().kind == SeriesKind::Treemap)
    return new TreemapWidget(area, parent);
  auto* view = new QChartView(build_chart(area), parent);
  view->setRenderHint(QPainter::Antialiasing);
  view->setFrameShape(QFrame::NoFrame);
  view->setBackgroundBrush(Qt::white);
  return view;
}

}  // namespace

QChart* build_chart(const PlotArea& area) {
  auto* chart = new QChart;
  apply_chart_style(chart);
  chart->setTitle(QString::fromStdString(area.title));
  chart->setTitleFont(base_font(area.title_font_size, true));
  if (area.series.empty()) {
    // An empty plot area still shows its frame.
    auto* x = new QValueAxis;
    auto* y = new QValueAxis;
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    apply_axis_style(x, area.x);
    apply_axis_style(y, area.y);
    return chart;
  }
  switch (area.series.front().kind) {
    case SeriesKind::Pie: add_pie(chart, area.series.front()); break;
    case SeriesKind::VerticalBars:
    case SeriesKind::HorizontalBars:
      add_bars(chart, area, area.series.front(), area.series.front().value_font_size < 7);
      break;
    case SeriesKind::Line: add_lines(chart, area); break;
    case SeriesKind::Treemap: break;
  }
  return chart;
}

FigureWidget::FigureWidget(const Figure& figure, QWidget* parent)
    : QWidget(parent), figure_(figure) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const PlotArea& area : figure_.areas) layout->addWidget(area_widget(area, this), 1);
}

QSize FigureWidget::sizeHint() const { return figure_pixels(figure_, this); }

}  // namespace trelmor::dashboard::view
