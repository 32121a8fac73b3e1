// The drawn charts at the window sizes people use: month labels that never collide, pie
// names apart from each other, and the side panel's halves at their figure widths.
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPolygonF>
#include <QTest>
#include <QTransform>
#include <cstdio>
#include <set>

#include "desktop/dashboard/model/chart_pages.h"
#include "desktop/dashboard/model/chart_texts.h"
#include "desktop/dashboard/model/side_panel.h"
#include "desktop/dashboard/view/chart_canvas.h"
#include "desktop/dashboard/view/figure_widget.h"
#include "desktop/dashboard/view/pie_label_layer.h"
#include "desktop/dashboard/view/side_panel_view.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

// One sale on the 10th of every month, for `months` months from January 2014.
Table monthly_sales(int months) {
  std::vector<std::string> when;
  std::vector<double> sales;
  for (int m = 0; m < months; ++m) {
    char text[16];
    // Month m runs on through the years: m = 13 gives 2014 + 1 and 1 + 1, so "2015-02-10". Ten
    // characters and the terminator fit in the 16 bytes.
    std::snprintf(text, sizeof text, "%04d-%02d-10", 2014 + m / 12, 1 + m % 12);
    when.push_back(text);
    sales.push_back(1000.0 + 37 * m);
  }
  Table t;
  t.set_column("Дата", dates(when));
  t.set_column("Продажи", numbers(std::move(sales)));
  return t;
}

// The outline a tick label covers: its text box turned by the axis' angle about the tick.
QPolygonF label_outline(const QString& text, const QFont& font, qreal angle, QPointF tick) {
  const QFontMetricsF metrics(font);
  // The box ends at x = 0 and hangs below y = 0, so its top right corner is the point that lands
  // on the tick.
  const QRectF box(-metrics.horizontalAdvance(text), 0, metrics.horizontalAdvance(text),
                   metrics.height());
  QTransform turn;
  // QTransform applies the last call to a point first: the box turns about its own corner, then
  // moves to the tick. Swapped, the tick's position would be turned about the origin too. At -45
  // degrees a 100 px label starts about 71 px left of the tick and 71 px below it.
  turn.translate(tick.x(), tick.y());
  turn.rotate(angle);
  return turn.map(QPolygonF(box));
}

}  // namespace

// Each test shows a real widget at a fixed size, lets Qt lay it out, then measures the result. The
// `_data` slots feed the test of the same name, once per row.
class ChartLayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void month_labels_do_not_collide_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("months");
    QTest::newRow("1000 px, four years") << 1000 << 48;
    QTest::newRow("1366 px, four years") << 1366 << 48;
    QTest::newRow("1000 px, ten years") << 1000 << 120;
    QTest::newRow("1920 px, one year") << 1920 << 12;
  }
  void month_labels_do_not_collide() {
    QFETCH(int, width);
    QFETCH(int, months);
    const std::optional<ChartPage> page = dynamics_page(monthly_sales(months), "Дата");
    QVERIFY(page.has_value());
    view::FigureWidget figure(page->figure);
    figure.resize(width - 40, 560);
    figure.show();
    // Pending layout and resize events run here. Measured earlier, the axis could still have the
    // labels and positions of another size.
    QCoreApplication::processEvents();
    auto* canvas = figure.findChild<view::ChartCanvas*>();
    QChart* chart = canvas->chart();
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis != nullptr);
    const QStringList labels = axis->categoriesLabels();
    // With fewer than two labels the overlap loop at the end would compare nothing and pass.
    QVERIFY2(labels.size() >= 2, "every label thinned away");
    // Each label names the month of a point of the line.
    std::set<QString> point_months;
    for (DateTime d : page->figure.areas[0].series[0].dates)
      point_months.insert(QString::fromStdString(month_short_name(d)));
    QAbstractSeries* line = chart->series().value(0);
    std::vector<QPolygonF> outlines;
    for (const QString& label : labels) {
      QVERIFY2(point_months.contains(label), qPrintable(label));
      // A label is taken to hang at the upper end of its category. The y value 0 is the same for
      // all of them, so it shifts every outline equally and cannot affect whether they meet.
      const QPointF tick = chart->mapToPosition(QPointF(axis->endValue(label), 0), line);
      outlines.push_back(label_outline(label, axis->labelsFont(), axis->labelsAngle(), tick));
    }
    // Nor does Qt shorten any of them to "...".
    for (QGraphicsItem* item : canvas->scene()->items())
      if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
        QVERIFY2(!text->toPlainText().contains("..."), qPrintable(text->toPlainText()));
    // Only neighbours are compared, since the labels share one angle and one height and follow one
    // another along the axis.
    for (size_t i = 1; i < outlines.size(); ++i)
      QVERIFY2(!outlines[i - 1].intersects(outlines[i]),
               qPrintable(labels[static_cast<qsizetype>(i - 1)] + " / " +
                          labels[static_cast<qsizetype>(i)]));
  }
  void pie_names_stay_apart_and_shares_fit() {
    StatisticsTables stats;
    std::vector<std::optional<std::string>> names;
    std::vector<double> totals;
    // Ten categories, four of them thin slivers next to each other.
    const double amounts[] = {50000, 30000, 20000, 15000, 9000, 6000, 400, 300, 200, 100};
    // The total is 131,000, so the first six shares run from about 38.2% down to 4.6% and the last
    // four from 0.3% to 0.1%.
    for (int i = 0; i < 10; ++i) {
      names.push_back("Категория " + std::to_string(i + 1));
      totals.push_back(amounts[i]);
    }
    stats.cat_stats = stats_table("Кат", names, totals);
    const ChartPage page = overview_page(stats, {"", "Кат", "", ""}, {true, true});
    view::FigureWidget figure(page.figure);
    figure.resize(960, 560);
    figure.show();
    QCoreApplication::processEvents();
    view::PieLabelLayer* layer = nullptr;
    for (auto* canvas : figure.findChildren<view::ChartCanvas*>())
      if (!layer) layer = canvas->chart()->findChild<view::PieLabelLayer*>();
    QVERIFY(layer != nullptr);
    const std::vector<QRectF> rects = layer->name_rects();
    QCOMPARE(rects.size(), size_t{10});
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        QVERIFY2(!rects[i].intersects(rects[j]),
                 qPrintable(QString("names %1 and %2 overlap").arg(i + 1).arg(j + 1)));
    // The big wedges show their shares; the slivers (0.1% to 0.3%) cannot hold theirs.
    QVERIFY(layer->shares_shown() >= 4);
    // Six is the number of wedges that are not slivers. The range leaves room for the 6.9% and
    // 4.6% wedges to hold their shares or not.
    QVERIFY(layer->shares_shown() <= 6);
  }
  void product_half_stays_the_wider_one_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("narrow panel") << 430;
    QTest::newRow("1200 px window") << 630;
    QTest::newRow("wide panel") << 1300;
  }
  void product_half_stays_the_wider_one() {
    QFETCH(int, width);
    Table t;
    t.set_column("Дата", dates({"2024-01-05", "2024-02-05", "2024-03-05"}));
    t.set_column("Кат", texts({"A", "B", "C"}));
    t.set_column("Товар", texts({"x", "y", "z"}));
    t.set_column("Продажи", numbers({1, 2, 3}));
    view::SidePanelView panel;
    panel.resize(width, 760);
    panel.show();
    panel.show_model(side_panel_model(t, {"Дата", "Кат", "", "Товар"}));
    QCoreApplication::processEvents();
    std::vector<view::FigureWidget*> halves;
    // A half is recognised by what it lacks: it has no accessible name and is not a direct child
    // of the panel.
    for (auto* figure : panel.findChildren<view::FigureWidget*>())
      if (figure->accessibleName().isEmpty() && figure->parentWidget() != &panel)
        halves.push_back(figure);
    QCOMPARE(halves.size(), size_t{2});
    const int products = halves[0]->width(), categories = halves[1]->width();
    QVERIFY2(products > categories, qPrintable(QString("%1 vs %2").arg(products).arg(categories)));
    // Half an inch apart at the start: the spare width is shared, not the whole width.
    const int half_inch = panel.logicalDpiX() / 2;
    // At 96 dpi the limit is 624 px and half an inch is 48 px, so 1000 px would split into 524 and
    // 476. Below the limit only the order of the widths is checked. The 2 px absorb rounding to
    // whole pixels.
    if (products + categories >= 6.5 * panel.logicalDpiX())
      QVERIFY(std::abs(products - categories - half_inch) <= 2);
  }
};

TRELMOR_QTEST(ChartLayoutTest);
#include "chart_layout_test.moc"
