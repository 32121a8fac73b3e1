/*
 * Turns a figure model into widgets: a row with one child per plot area, showing a centred text, a
 * treemap or a chart canvas. Charts come from build_chart, which styles an empty QChart and hands
 * it to the bar, pie or line builder according to the kind of the area's first series. Each
 * builder adds its series to the chart first, then its axes and labels, so the order of calls
 * inside a builder matters. Numeric ranges and round tick steps are worked out here from the data,
 * and every date goes through axis_msecs so that points, ticks and limits share one scale.
 * Hovering travels the other way: a bar or wedge index is turned back into a model entry, and its
 * text goes to the hover sink.
 */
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
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "desktop/dashboard/model/chart_texts.h"
#include "desktop/dashboard/view/chart_canvas.h"
#include "desktop/dashboard/view/chart_style.h"
#include "desktop/dashboard/view/markup_free.h"
#include "desktop/dashboard/view/month_axis.h"
#include "desktop/dashboard/view/pie_label_layer.h"
#include "desktop/dashboard/view/treemap_widget.h"
#include "desktop/dashboard/view/value_label_layer.h"

namespace trelmor::dashboard::view {

namespace {

using Placement = ValueLabelLayer::Placement;

QString qt(const std::string& s) { return QString::fromStdString(s); }

// Category axes need distinct labels; a repeated entry (top and bottom group) gets
// invisible zero-width spaces.
QStringList distinct_labels(const std::vector<std::string>& labels) {
  // The set holds the texts after padding, so a third "A" gets two spaces: "A", "A" + 1, "A" + 2.
  // The output keeps one label per input, in the same order, which keeps bars and categories
  // aligned.
  QStringList out;
  std::set<QString> seen;
  for (const std::string& label : labels) {
    QString text = markup_free(qt(label));
    while (seen.contains(text)) text += QChar(0x200B);
    seen.insert(text);
    out << text;
  }
  return out;
}

// Ticks at round multiples (1, 2, 2.5 or 5 times a power of ten), about `count` of them.
double nice_step(double span, int count) {
  // A zero, negative, NaN or infinite span has no usable logarithm, so the step falls back to 1.
  if (!(span > 0) || !std::isfinite(span)) return 1;
  const double raw = span / count;
  // For a span of 730 and a count of 6, raw is about 121.7 and power is 100; 1 x 100 is too small,
  // so the step becomes 200.
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  // Reached only if rounding in the logarithm leaves power slightly too small for the loop.
  return 10 * power;
}

// With widen, both ends move outward to multiples of the step: 95 to 232 with a count of 6 gives a
// step of 25 and a range of 75 to 250. Without it the range is kept exactly and only the ticks are
// rounded.
void set_nice_ticks(QValueAxis* axis, double low, double high, int count, bool widen) {
  const double step = nice_step(high - low, count);
  if (widen) {
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
  }
  axis->setRange(low, high);
  axis->setTickType(QValueAxis::TicksDynamic);
  // Anchoring at 0 puts ticks on multiples of the step wherever the range begins, so zero has a
  // tick whenever it is in range.
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setLabelFormat("%.0f");
}

// The value range with room for the labels beyond the bars' ends.
std::pair<double, double> bar_range(const Series& s) {
  // Starting from 0 keeps the bars' baseline in the range even if all values lie on one side of
  // it.
  double low = 0, high = 0;
  for (double v : s.values)
    if (std::isfinite(v)) {
      low = std::min(low, v);
      high = std::max(high, v);
    }
  // With no values, or only zeros, the range would have no width; it becomes 0 to 1 before the
  // room is added.
  if (low == high) high = 1;
  const double room = s.kind == SeriesKind::HorizontalBars ? 0.18 : 0.1;
  // Room is added only on a side that has bars: horizontal values from -50 to 200 give -59 to 236.
  return {low < 0 ? low * (1 + room) : 0, high > 0 ? high * (1 + room) : 0};
}

QString entry_qtext(const PlotArea& area, const Series& s, size_t i) {
  return qt(entry_text(area, s, i));
}

// Works with two numberings: a position is a bar's place on the axis, an entry is its index in the
// series. Everything stored in Qt goes by position, and everything read from the model goes by
// entry.
void add_bars(QChart* chart, const PlotArea& area, const Series& s, bool small_chart,
              const HoverSink& hover) {
  const bool horizontal = s.kind == SeriesKind::HorizontalBars;
  // Qt puts category 0 at the bottom of a lying bar chart; the model's inverted axis means
  // the first entry at the top, so the entries go in from the last.
  const bool flip = horizontal ? area.y.inverted : area.x.inverted;
  const size_t n = s.values.size();
  // With three entries and flip set, positions 0, 1, 2 read entries 2, 1, 0. The same formula
  // turns a position back into an entry.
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
    // A value that is not finite becomes a zero bar instead of being skipped, since a skipped one
    // would shift every later bar against its label.
    set->append(std::isfinite(s.values[i]) ? s.values[i] : 0);
    labels_in_order.push_back(i < s.labels.size() ? s.labels[i] : std::string());
    // A bar is selected only if it has the first entry's colour and that differs from the last
    // entry's. When all colours are equal none is selected, and a third colour would be drawn in
    // the base colour.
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
  // The lambda outlives this call, so it holds its own copies of the area and the series. The
  // index is clamped before the unsigned cast, and leaving a bar sends an empty text.
  if (hover)
    QObject::connect(set, &QBarSet::hovered, chart, [hover, area, s, flip, n](bool on, int p) {
      const size_t position = static_cast<size_t>(std::max(p, 0));
      const size_t entry = flip ? n - 1 - position : position;
      hover(on && p >= 0 && entry < n ? entry_qtext(area, s, entry) : QString());
    });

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
  // The order of the entries already carries the inversion; a reversed axis as well would turn the
  // bars back.
  categories->setReverse(false);
  // bar_range has already added the room, so the range is not widened again.
  set_nice_ticks(values, low, high, small_chart ? 3 : 6, false);

  auto* labels = new ValueLabelLayer(chart, series);
  const QFont font = base_font(s.value_font_size, s.value_bold);
  for (size_t p = 0; p < n; ++p) {
    const size_t i = entry_at(p);
    if (i >= s.value_texts.size()) continue;
    // Mirrors the value given to the bar, so the label sits at the end of the bar actually drawn.
    const double v = std::isfinite(s.values[i]) ? s.values[i] : 0;
    const double at = static_cast<double>(p);
    const QPointF point = horizontal ? QPointF(v, at) : QPointF(at, v);
    const Placement placement = horizontal
                                    ? (v < 0 ? Placement::LeftCentred : Placement::RightCentred)
                                    : (v < 0 ? Placement::BelowCentred : Placement::AboveCentred);
    labels->add(point, qt(s.value_texts[i]), font, placement);
  }
}

// Labels are indexed unchecked, so the series must have one for each value; a missing item colour
// falls back to the series colour and a missing share text to an empty one.
void add_pie(QChart* chart, const PlotArea& area, const Series& s, const HoverSink& hover) {
  // The wedges carry no Qt labels: the label layer places the names outside, apart from
  // each other, and the shares inside where they fit.
  auto* wedges = new QPieSeries;
  // 0 degrees is 12 o'clock in Qt, clockwise: counter-clockwise from the top.
  wedges->setPieStartAngle(0);
  wedges->setPieEndAngle(-360);
  wedges->setPieSize(0.62);
  QStringList names, shares;
  for (size_t i = 0; i < s.values.size(); ++i) {
    QPieSlice* wedge = wedges->append(markup_free(qt(s.labels[i])), s.values[i]);
    const QColor colour(qt(i < s.item_colours.size() ? s.item_colours[i] : s.colour));
    wedge->setColor(colour);
    // A whole pie has no edge to mark: a white seam would run from the centre to the top.
    wedge->setBorderColor(s.values.size() == 1 ? colour : QColor(Qt::white));
    wedge->setLabelVisible(false);
    names << qt(s.labels[i]);
    shares << (i < s.value_texts.size() ? qt(s.value_texts[i]) : QString());
  }
  chart->addSeries(wedges);
  new PieLabelLayer(chart, wedges, names, shares);
  if (hover)
    QObject::connect(
        wedges, &QPieSeries::hovered, chart, [hover, area, s, wedges](QPieSlice* slice, bool on) {
          // Wedges are appended in value order, so a slice's position is also its entry index; -1
          // means it is not in the series.
          const qsizetype i = wedges->slices().indexOf(slice);
          hover(on && i >= 0 ? entry_qtext(area, s, static_cast<size_t>(i)) : QString());
        });
}

// A monthly line's pointed month is found by the canvas from the pointer's position.
void add_lines(QChart* chart, const PlotArea& area) {
  auto* x = new QCategoryAxis;
  auto* y = new QValueAxis;
  chart->addAxis(x, Qt::AlignBottom);
  chart->addAxis(y, Qt::AlignLeft);
  // Inverted infinities let the first finite point set both ends; low staying infinite later tells
  // that there was no finite value.
  double low = INFINITY, high = -INFINITY;
  qreal first = INFINITY, last = -INFINITY;
  size_t points = 0;
  bool labelled = false;
  for (const Series& s : area.series) {
    labelled = labelled || !s.value_texts.empty();
    auto* line = new QLineSeries;
    line->setName(markup_free(qt(s.legend)));
    for (size_t i = 0; i < s.values.size(); ++i) {
      // A missing value adds no point, so the line joins its neighbours directly.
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
      // The lower boundary runs along zero at the same x positions as the line.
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
      // The copy takes over as the line from here on, so the axes and the value labels below
      // attach to the visible stroke and not to the fill's boundary.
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
      // Labels of neighbouring months can collide on a dense line.
      labels->set_avoid_overlap(true);
    }
  }
  const qreal day = 86'400'000.0;
  qreal x_min = area.x.date_min ? axis_msecs(*area.x.date_min) : first;
  qreal x_max = area.x.date_max ? axis_msecs(*area.x.date_max) : last;
  // A single month has no width, so it gets 15 days on each side.
  if (!(x_max > x_min)) {
    x_min -= 15 * day;
    x_max += 15 * day;
  } else {
    // Computed before x_max moves, so the left pad is 3% of the original span. Over 100 days a
    // labelled chart gains 12 days on the right and 3 on the left; the left pad is dropped when
    // the model fixes the start.
    const qreal pad = (x_max - x_min) * 0.03;
    // Labels start at their point: the last one needs room to the right.
    x_max += labelled ? (x_max - x_min) * 0.12 : pad;
    if (!area.x.date_min) x_min -= pad;
  }
  const bool small_chart = area.title_font_size > 0 && points <= 13 && labelled;
  // One tick per month under its point, named by the month.
  std::vector<MonthAxisTicks::Month> months;
  // Series often share dates; keyed by the exact moment, each date gives one tick.
  std::set<int64_t> seen;
  for (const Series& s : area.series)
    for (size_t i = 0; i < s.dates.size(); ++i)
      if (seen.insert(s.dates[i].micros).second) {
        // The month number runs on across years: December 2023 is 24287 and January 2024 is 24288.
        const CivilDate d = to_civil(s.dates[i]).date;
        months.push_back(
            {axis_msecs(s.dates[i]), d.year * 12 + d.month - 1, qt(month_short_name(s.dates[i]))});
      }
  // Dates were gathered series by series, so a later series may have added an earlier month.
  std::sort(
      months.begin(), months.end(),
      [](const MonthAxisTicks::Month& a, const MonthAxisTicks::Month& b) { return a.at < b.at; });
  // Limits from the model are used exactly, provided they form a real range; otherwise the data
  // decides.
  if (area.y.min && area.y.max && *area.y.max > *area.y.min) {
    set_nice_ticks(y, *area.y.min, *area.y.max, small_chart ? 4 : 6, false);
  } else if (std::isfinite(low)) {
    // A flat line gets 10% of its value, at least 1: a constant 500 gives 450 to 550, which the
    // step of 20 widens to 440 to 560.
    const double pad = high > low ? (high - low) * 0.08 : std::max(1.0, std::abs(high) * 0.1);
    set_nice_ticks(y, low - pad, high + pad, 6, true);
  }
  apply_axis_style(x, area.x);
  apply_axis_style(y, area.y);
  new MonthAxisTicks(chart, x, std::move(months), x_min, x_max);
  if (area.legend) {
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    // Markers exist only for series already in the chart, so this must follow the loop; series
    // without a name get no legend entry.
    for (QLegendMarker* marker : chart->legend()->markers())
      marker->setVisible(!marker->label().isEmpty());
  }
}

// The text is shown as plain text, so characters that look like markup appear literally.
QWidget* text_widget(const std::string& text, QWidget* parent) {
  auto* label = new QLabel(qt(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setMargin(12);
  label->setFont(base_font(chart_style().title_font_points + 1));
  label->setStyleSheet("QLabel { background: white; color: #333333; }");
  return label;
}

}  // namespace

// The calendar fields are read as local time, so the number depends on the machine's time zone and
// is useful for placing things on the axis, not as a true instant. Fractions of a second are
// dropped.
qreal axis_msecs(DateTime t) {
  const CivilDateTime c = to_civil(t);
  const QDateTime local(QDate(c.date.year, c.date.month, c.date.day),
                        QTime(c.hour, c.minute, c.second));
  return static_cast<qreal>(local.toMSecsSinceEpoch());
}

// An empty sink makes the builders skip their hover connections.
QChart* build_chart(const PlotArea& area) { return build_chart(area, {}); }

// The chart is returned without an owner, so the caller must take it. The first series decides the
// kind; bars and pies draw only that one, while lines draw them all.
QChart* build_chart(const PlotArea& area, const HoverSink& hover) {
  auto* chart = new QChart;
  apply_chart_style(chart);
  // Value axes write their numbers with the thousands separator of the value labels.
  chart->setLocalizeNumbers(true);
  chart->setLocale(area.thousands_separator == ' '
                       ? QLocale(QLocale::Russian, QLocale::Russia)
                       : QLocale(QLocale::English, QLocale::UnitedStates));
  chart->setTitle(markup_free(QString::fromStdString(area.title)));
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
    case SeriesKind::Pie: add_pie(chart, area, area.series.front(), hover); break;
    case SeriesKind::VerticalBars:
    case SeriesKind::HorizontalBars:
      // A value font below 7 points marks a small chart, which gets about three ticks instead of
      // six.
      add_bars(chart, area, area.series.front(), area.series.front().value_font_size < 7, hover);
      break;
    case SeriesKind::Line: add_lines(chart, area); break;
    // FigureWidget sends treemap areas to TreemapWidget; here such an area gives a styled chart
    // without series.
    case SeriesKind::Treemap: break;
  }
  return chart;
}

// The figure is copied, so the caller's may go away while sizeHint still needs it.
FigureWidget::FigureWidget(const Figure& figure, QWidget* parent)
    : QWidget(parent), figure_(figure) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const PlotArea& area : figure_.areas) {
    QWidget* widget = nullptr;
    // A centre text wins over any series in the same area. An area with neither still goes to the
    // canvas, not to the treemap test, which reads the first series.
    if (!area.centre_text.empty()) {
      widget = text_widget(area.centre_text, this);
    } else if (!area.series.empty() && area.series.front().kind == SeriesKind::Treemap) {
      auto* map = new TreemapWidget(area, this);
      connect(map, &TreemapWidget::save_image_requested, this, &FigureWidget::save_image_requested);
      widget = map;
    } else {
      auto* canvas = new ChartCanvas(area, this);
      connect(canvas, &ChartCanvas::save_image_requested, this,
              &FigureWidget::save_image_requested);
      widget = canvas;
    }
    // Equal stretch factors share extra width evenly between the areas.
    layout->addWidget(widget, 1);
  }
}

QSize FigureWidget::sizeHint() const { return figure_pixels(figure_, this); }

}  // namespace trelmor::dashboard::view
