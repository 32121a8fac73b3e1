// The charts as a screen reader and a keyboard reach them: numbers grouped with blanks in
// every text we write, the role of a chart with no unnamed part, the menu from the keyboard,
// and a hover text over the pie's wedges and the monthly lines.
#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <numbers>

#include "desktop/dashboard/model/chart_pages.h"
#include "desktop/dashboard/model/chart_texts.h"
#include "desktop/dashboard/model/side_panel.h"
#include "desktop/dashboard/view/chart_canvas.h"
#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/figure_widget.h"
#include "desktop/dashboard/view/treemap_widget.h"
#include "tests/dashboard/shown_tooltip.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

const DashboardRoles kRoles{"Дата", "Кат", "Регион", "Товар"};
// Matches a digit, a comma and three digits, as in 742,000, but not the comma and blank between
// two items.
const QRegularExpression kCommaGroup("\\d,\\d{3}");

// The figures exceed a thousand, so their texts need grouping. They are not the sums of
// monthly_sales: Мебель has 742000 here but 742000 + 2500000 there, so an expected text also shows
// whether its number came from the statistics or from the table.
StatisticsTables big_stats() {
  StatisticsTables stats;
  stats.cat_stats = stats_table("Кат", {"Мебель", "Техника"}, {742000, 1234567});
  stats.cat2_stats = stats_table("Регион", {"Север", "Юг"}, {1500, 2500000});
  stats.prod_stats = stats_table("Товар", {"Стол", "Лампа"}, {98765, 4321});
  return stats;
}

// Three months of sales with every role.
Table monthly_sales() {
  Table t;
  // One sale a month makes the monthly totals equal the three values: 742000, 1500 and 2500000.
  t.set_column("Дата", dates({"2024-01-10", "2024-02-10", "2024-03-10"}));
  t.set_column("Кат", texts({"Мебель", "Техника", "Мебель"}));
  t.set_column("Регион", texts({"Север", "Юг", "Юг"}));
  t.set_column("Товар", texts({"Стол", "Лампа", "Стол"}));
  t.set_column("Продажи", numbers({742000, 1500, 2500000}));
  return t;
}

// Every chart widget of a widget tree: canvases and treemaps.
QList<QWidget*> charts_in(QWidget* root) {
  QList<QWidget*> out;
  for (auto* canvas : root->findChildren<view::ChartCanvas*>()) out << canvas;
  for (auto* map : root->findChildren<view::TreemapWidget*>()) out << map;
  return out;
}

// Runs `open` and counts how many chart menus came up (each is closed at once).
int menus_opened(const std::function<void()>& open) {
  // The timer must be running before open is called, because a menu run with its own event loop
  // would return only once closed, and the timer is what closes it. The wait afterwards gives the
  // timer several turns for a menu that was shown without blocking. Other QMenu popups are closed
  // too but not counted.
  int opened = 0;
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&opened] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      if (menu->objectName() == "chart_menu" && menu->actions().size() == 2) ++opened;
      menu->close();
    }
  });
  closer.start();
  open();
  QTest::qWait(50);
  return opened;
}

// The point in the middle of a wedge, in view coordinates.
QPoint wedge_middle(view::ChartCanvas* canvas, int wedge) {
  auto* pie = canvas->chart()->findChild<QPieSeries*>();
  const QPieSlice* slice = pie->slices().at(wedge);
  const QRectF plot = canvas->chart()->plotArea();
  const double radius = pie->pieSize() * std::min(plot.width(), plot.height()) / 2;
  // Slice angles are in degrees, clockwise from twelve o'clock, hence sine for x and minus cosine
  // for y, which grows downwards. A middle angle of 90 degrees gives a point half a radius right
  // of the centre. The result holds for a pie that is centred in its plot area and already laid
  // out.
  const double angle = (slice->startAngle() + slice->angleSpan() / 2) * std::numbers::pi / 180;
  const QPointF in_chart(plot.center().x() + radius / 2 * std::sin(angle),
                         plot.center().y() - radius / 2 * std::cos(angle));
  return canvas->mapFromScene(canvas->chart()->mapToScene(in_chart));
}

}  // namespace

// Qt Test runs the private slots as separate tests; they share no widgets, since each builds its
// own table and whatever it shows.
class ChartAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void descriptions_and_hovers_group_with_blanks() {
    Table working = monthly_sales();
    const DashboardPages pages = build_chart_pages(big_stats(), kRoles, &working, {true, true});
    // Counting the areas keeps the loops from passing on an empty page list.
    size_t described = 0;
    for (const ChartPage& page : pages.pages)
      for (const PlotArea& area : page.figure.areas) {
        const std::string description = area_description(area);
        QVERIFY2(!QString::fromStdString(description).contains(kCommaGroup), description.c_str());
        for (const Series& s : area.series)
          for (size_t i = 0; i < s.values.size(); ++i)
            QVERIFY(!QString::fromStdString(entry_text(area, s, i)).contains(kCommaGroup));
        ++described;
      }
    QCOMPARE(described, size_t{6});  // pie, treemap, three bar pages, the monthly line
    // The drawn labels keep their commas; what is read has blanks.
    const PlotArea& bars = pages.find("Категории")->figure.areas.at(0);
    // Index 0 is Техника here, as the bars start with the larger value, but Мебель in the pie
    // below.
    QCOMPARE(bars.series[0].value_texts.at(0), std::string("1,234,567"));
    QCOMPARE(entry_text(bars, bars.series[0], 0), std::string("Техника: 1 234 567"));
    const PlotArea& pie = pages.find("Обзор")->figure.areas.at(0);
    // The total is 742000 + 1234567 = 1976567, so the shares are 37.54 and 62.46 percent, shown
    // with one decimal.
    QCOMPARE(
        area_description(pie),
        std::string("Круговая диаграмма: Мебель: 742 000 (37.5%); Техника: 1 234 567 (62.5%)"));
    const PlotArea& line = pages.find("Динамика")->figure.areas.at(0);
    QCOMPARE(entry_text(line, line.series[0], 0), std::string("Продажи, январь 2024: 742 000"));
  }
  void charts_are_read_as_charts_without_unnamed_parts() {
    Table working = monthly_sales();
    view::DashboardView dashboard(filter_panel_model(working, kRoles, {true, true}));
    dashboard.resize(1100, 700);
    dashboard.show();
    dashboard.show_pages(build_chart_pages(big_stats(), kRoles, &working, {true, true}));
    int checked = 0;
    for (int page = 0; page < dashboard.notebook()->count(); ++page) {
      // QTabWidget keeps pages other than the current one hidden, so the page is brought up before
      // its charts are queried.
      dashboard.notebook()->setCurrentIndex(page);
      for (QWidget* chart : charts_in(dashboard.notebook()->widget(page))) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(read != nullptr);
        QCOMPARE(read->role(), QAccessible::Chart);
        QVERIFY(!read->text(QAccessible::Name).isEmpty());
        QVERIFY(!read->text(QAccessible::Description).isEmpty());
        QVERIFY(read->state().focusable);
        // A chart that exposed its inner parts would have children here, and a reader would step
        // into them.
        QCOMPARE(read->childCount(), 0);
        ++checked;
      }
    }
    // Six as in the page model: a chart that charts_in missed would otherwise go unchecked without
    // a failure.
    QCOMPARE(checked, 6);
  }
  void menu_opens_from_the_keyboard() {
    Table working = monthly_sales();
    view::DashboardView dashboard(filter_panel_model(working, kRoles, {true, true}));
    dashboard.resize(1100, 700);
    dashboard.show();
    dashboard.show_pages(build_chart_pages(big_stats(), kRoles, &working, {true, true}));
    QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
    const QList<QWidget*> overview = charts_in(dashboard.notebook()->widget(0));
    QCOMPARE(overview.size(), 2);  // the pie and the treemap
    for (QWidget* chart : overview) {
      chart->setFocus();
      // Exactly one menu is expected, so a key that opened it twice would fail as well as one that
      // did nothing.
      QCOMPARE(menus_opened([chart] { QTest::keyClick(chart, Qt::Key_F10, Qt::ShiftModifier); }),
               1);
      QCOMPARE(menus_opened([chart] { QTest::keyClick(chart, Qt::Key_Menu); }), 1);
      // The platform's own keyboard context-menu event.
      QCOMPARE(menus_opened([chart] {
                 QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                         chart->mapToGlobal(QPoint(5, 5)));
                 QApplication::sendEvent(chart, &event);
               }),
               1);
      // An ordinary F10 is not the menu.
      QCOMPARE(menus_opened([chart] { QTest::keyClick(chart, Qt::Key_F10); }), 0);
    }
  }
  void wedges_and_months_tell_their_entry_under_the_pointer() {
    Table working = monthly_sales();
    view::DashboardView dashboard(filter_panel_model(working, kRoles, {true, true}));
    dashboard.resize(1100, 700);
    dashboard.show();
    dashboard.show_pages(build_chart_pages(big_stats(), kRoles, &working, {true, true}));
    // wedge_middle reads the plot area and the slice angles, so the window has to be shown and
    // laid out first.
    QVERIFY(QTest::qWaitForWindowExposed(&dashboard));
    view::ChartCanvas* pie = dashboard.notebook()->widget(0)->findChild<view::ChartCanvas*>();
    QCOMPARE(pie->text_at(wedge_middle(pie, 0)), QString("Мебель: 742 000 (37.5%)"));
    QCOMPARE(pie->text_at(wedge_middle(pie, 1)), QString("Техника: 1 234 567 (62.5%)"));
    // A corner outside the pie belongs to no wedge and must give an empty text.
    QCOMPARE(pie->text_at(QPoint(2, 2)), QString());
    // A real pointer move over the wedge leaves its text as the tooltip.
    QTest::mouseMove(pie->viewport(), wedge_middle(pie, 1));
    QCOMPARE(shown_tooltip(pie), QString("Техника: 1 234 567 (62.5%)"));

    // The dynamics page: anywhere above a month tells that month's two values.
    dashboard.notebook()->setCurrentIndex(dashboard.notebook()->count() - 1);
    // The page just chosen is the last one, which has to be the dynamics page.
    auto* line = dashboard.notebook()->currentWidget()->findChild<view::ChartCanvas*>();
    // Lets the pending layout of the newly shown page run before its plot area is read.
    QCoreApplication::processEvents();
    const QRectF plot = line->chart()->plotArea();
    // The February point is looked up at the month's last day, although the sale was on the 10th.
    // Only x is used below, so the value 0 is arbitrary.
    const QPointF february = line->chart()->mapToPosition(
        QPointF(view::axis_msecs(at("2024-02-29")), 0), line->chart()->series().front());
    const QPoint inside =
        line->mapFromScene(line->chart()->mapToScene(QPointF(february.x(), plot.top() + 5)));
    // At the second month the average over three has two values to go on: (742000 + 1500) / 2 =
    // 371750.
    QCOMPARE(line->text_at(inside), QString("Продажи, февраль 2024: 1 500\n"
                                            "Скользящая средняя (3), февраль 2024: 371 750"));
  }
  void side_panel_monthly_line_tells_its_month() {
    Table t;
    t.set_column("Дата", dates({"2024-01-10", "2024-02-10", "2024-03-10"}));
    t.set_column("Продажи", numbers({742000, 1500, 2500000}));
    const SidePanelModel m = side_panel_model(t, {"Дата", "", "", ""});
    view::FigureWidget figure(m.monthly_revenue);
    figure.resize(500, 220);
    figure.show();
    QVERIFY(QTest::qWaitForWindowExposed(&figure));
    auto* canvas = figure.findChild<view::ChartCanvas*>();
    const QRectF plot = canvas->chart()->plotArea();
    // Two pixels inside the right edge, where March is the nearest month. The expected text has no
    // series name, unlike the one on the dynamics page.
    const QPoint right_end = canvas->mapFromScene(
        canvas->chart()->mapToScene(QPointF(plot.right() - 2, plot.center().y())));
    QCOMPARE(canvas->text_at(right_end), QString("март 2024: 2 500 000"));
  }
};

TRELMOR_QTEST(ChartAccessTest);
#include "chart_access_test.moc"
