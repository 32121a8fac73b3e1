// What a person who cannot see the charts, or who points at them, gets from the dashboard:
// names and descriptions for assistive tools, the hovered entry's text, the filter panel's
// named controls and the rows-shown line.
#include <QBarSet>
#include <QCalendarWidget>
#include <QChart>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPieSeries>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "desktop/dashboard/model/chart_pages.h"
#include "desktop/dashboard/model/dashboard_filters.h"
#include "desktop/dashboard/model/side_panel.h"
#include "desktop/dashboard/view/chart_canvas.h"
#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "desktop/dashboard/view/side_panel_view.h"
#include "desktop/dashboard/view/treemap_widget.h"
#include "tests/dashboard/shown_tooltip.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

const DashboardRoles kRoles{"Дата", "Кат", "Регион", "Товар"};

// A snapshot with every role: dates from 2015-03-02 to 2017-11-20.
Table snapshot() {
  // Three rows whose first and last dates are the limits the calendar test expects; the two Мебель
  // rows give a repeated category.
  Table t;
  t.set_column("Дата", dates({"2015-03-02", "2016-07-14", "2017-11-20"}));
  t.set_column("Кат", texts({"Мебель", "Техника", "Мебель"}));
  t.set_column("Регион", texts({"Север", "Юг", "Юг"}));
  t.set_column("Товар", texts({"Стол", "Лампа", "Стул"}));
  t.set_column("Продажи", numbers({1, 2, 3}));
  return t;
}

// Only the first category's table is filled. Its row order matters, as the pie and the treemap
// keep it while the bars are sorted.
StatisticsTables category_stats(std::vector<std::optional<std::string>> names,
                                std::vector<double> totals) {
  StatisticsTables stats;
  stats.cat_stats = stats_table("Кат", std::move(names), std::move(totals));
  return stats;
}

// Finds a chart by its accessible name, which is the area's title, and returns null when there is
// none. The pointer belongs to one drawing; after a redraw the chart has to be looked up again.
view::ChartCanvas* canvas_named(QWidget* root, const QString& name) {
  for (auto* canvas : root->findChildren<view::ChartCanvas*>())
    if (canvas->accessibleName() == name) return canvas;
  return nullptr;
}

}  // namespace

// The tests read the texts Qt hands to assistive tools, or emit a widget's signal directly, so
// none of them depends on a real pointer position.
class ChartReadingTest : public QObject {
  Q_OBJECT
 private slots:
  void control_names_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");  // the caption that labels it ("": none)
    QTest::newRow("period start") << "filter_date_from"
                                  << "Период, с"
                                  << "C:";
    QTest::newRow("period end") << "filter_date_to"
                                << "Период, по"
                                << "По:";
    QTest::newRow("start calendar") << "filter_date_from_calendar"
                                    << "Выбрать начало периода в календаре"
                                    << "";
    QTest::newRow("end calendar") << "filter_date_to_calendar"
                                  << "Выбрать конец периода в календаре"
                                  << "";
    // A category list takes its name from the column chosen for the role. The product box does
    // not: it is called Продукт though the column is Товар.
    QTest::newRow("first category") << "category_listbox"
                                    << "Кат"
                                    << "Кат:";
    QTest::newRow("second category") << "cat2_listbox"
                                     << "Регион"
                                     << "Регион:";
    QTest::newRow("product") << "filter_product"
                             << "Продукт"
                             << "Продукт:";
    QTest::newRow("reset") << "btn_reset_filters"
                           << "Сбросить фильтры"
                           << "";
  }
  void control_names() {
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QString, label);
    view::DashboardView dashboard(filter_panel_model(snapshot(), kRoles, {true, true}));
    dashboard.show();
    // A chosen product does not rename the box.
    dashboard.filter_panel()->product_box()->setCurrentIndex(2);
    auto* control = dashboard.findChild<QWidget*>(object);
    QVERIFY2(control != nullptr, qPrintable(object));
    QCOMPARE(control->accessibleName(), name);
    // QLabel stores the link on its own side, so the labels are searched for the one whose buddy
    // is the control. Rows with an empty label skip this.
    if (!label.isEmpty()) {
      QLabel* buddy_of = nullptr;
      for (QLabel* l : dashboard.findChildren<QLabel*>())
        if (l->buddy() == control) buddy_of = l;
      QVERIFY2(buddy_of != nullptr, "no label names the control");
      QCOMPARE(buddy_of->text(), label);
    }
  }
  void calendar_is_russian_and_within_the_dates() {
    view::DashboardView dashboard(filter_panel_model(snapshot(), kRoles, {true, true}));
    dashboard.show();
    // The calendar is looked up after the click that opens it. Its limits are the earliest and
    // latest dates of the snapshot, and it opens on the month of the end date.
    dashboard.findChild<QToolButton*>("filter_date_to_calendar")->click();
    auto* calendar = dashboard.findChild<QCalendarWidget*>("filter_calendar");
    QVERIFY(calendar != nullptr);
    QCOMPARE(calendar->locale().language(), QLocale::Russian);
    QCOMPARE(calendar->minimumDate(), QDate(2015, 3, 2));
    QCOMPARE(calendar->maximumDate(), QDate(2017, 11, 20));
    QCOMPARE(calendar->yearShown(), 2017);
    QCOMPARE(calendar->monthShown(), 11);
    // Saving an image does not create directories, so the folder is made first; mkpath also
    // succeeds when it exists. The .png ending selects the format.
    QDir().mkpath(TRELMOR_SCREENSHOT_DIR);
    QVERIFY(calendar->grab().toImage().save(QString(TRELMOR_SCREENSHOT_DIR) + "/calendar.png"));
    // A picked day lands in the entry and asks for the filter action.
    int actions = 0;
    connect(dashboard.filter_panel(), &view::FilterPanelView::filter_requested,
            [&actions] { ++actions; });
    // Emitting the signal takes the place of a mouse click on a day.
    emit calendar->clicked(QDate(2017, 10, 5));
    QCOMPARE(dashboard.filter_panel()->date_to()->text(), QString("2017-10-05"));
    // The action runs once the calendar's own event is over.
    QCOMPARE(actions, 0);
    // QTRY_COMPARE keeps running the event loop until the count is 1 or its timeout passes. The 0
    // just before shows that the request is deferred rather than made inside the click.
    QTRY_COMPARE(actions, 1);
  }
  void chart_description_follows_the_redraw() {
    view::DashboardView dashboard(filter_panel_model(snapshot(), kRoles, {true, true}));
    dashboard.resize(1000, 700);
    dashboard.show();
    const auto draw = [&](const StatisticsTables& stats) {
      dashboard.show_pages(build_chart_pages(stats, kRoles, nullptr, {true, true}));
      // Widgets marked by deleteLater stay in the tree until this event is delivered. Without it a
      // search by name could return a chart of the previous drawing.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    draw(category_stats({"Мебель", "Техника"}, {1500, 250000}));
    view::ChartCanvas* bars = canvas_named(&dashboard, "Продажи по категориям (после фильтрации)");
    QVERIFY(bars != nullptr);
    // Bars are read out largest first, while the pie and the treemap follow the table. For the
    // pie, 1500 / 251,500 is 0.6% and 250,000 / 251,500 is 99.4%.
    QCOMPARE(bars->accessibleDescription(),
             QString("Столбчатая диаграмма: Техника: 250 000; Мебель: 1 500"));
    view::ChartCanvas* pie = canvas_named(&dashboard, "Доли категорий в выручке");
    QVERIFY(pie != nullptr);
    QCOMPARE(pie->accessibleDescription(),
             QString("Круговая диаграмма: Мебель: 1 500 (0.6%); Техника: 250 000 (99.4%)"));
    auto* treemap = dashboard.findChild<view::TreemapWidget*>();
    QCOMPARE(treemap->accessibleName(), QString("Treemap категорий"));
    QCOMPARE(treemap->accessibleDescription(), QString("Treemap: Мебель: 1 500; Техника: 250 000"));
    // After a filter the new figures are read, not the old ones.
    draw(category_stats({"Мебель"}, {700}));
    bars = canvas_named(&dashboard, "Продажи по категориям (после фильтрации)");
    QCOMPARE(bars->accessibleDescription(), QString("Столбчатая диаграмма: Мебель: 700"));
    // Twenty categories: fifteen are read out, the rest counted.
    std::vector<std::optional<std::string>> names;
    std::vector<double> totals;
    for (int i = 0; i < 20; ++i) {
      names.push_back("К" + std::to_string(i));
      // Totals run from 2000 down to 100, already in order. The fifteenth, К14, has 100 * (20 -
      // 14) = 600, and 20 - 15 leaves 5 to be counted.
      totals.push_back(100.0 * (20 - i));
    }
    draw(category_stats(names, totals));
    bars = canvas_named(&dashboard, "Продажи по категориям (после фильтрации)");
    QVERIFY(bars->accessibleDescription().endsWith("К14: 600; и ещё 5"));
    // Strong focus lets the chart be reached with Tab as well as by a click, which keyboard users
    // need to have it read out.
    QCOMPARE(bars->focusPolicy(), Qt::StrongFocus);
  }
  void hovered_bar_and_wedge_tell_their_entry() {
    view::DashboardView dashboard(filter_panel_model(snapshot(), kRoles, {true, true}));
    dashboard.resize(1000, 700);
    dashboard.show();
    dashboard.show_pages(
        build_chart_pages(category_stats({"Мебель", "Техника", "Свет"}, {1500, 250000, 1234567}),
                          kRoles, nullptr, {true, true}));
    view::ChartCanvas* bars = canvas_named(&dashboard, "Продажи по категориям (после фильтрации)");
    QBarSet* set = bars->chart()->findChild<QBarSet*>();
    QVERIFY(set != nullptr);
    // Bars stand largest first: position 1 is "Техника".
    emit set->hovered(true, 1);
    QCOMPARE(shown_tooltip(bars), QString("Техника: 250 000"));
    // Leaving the bar sends the same index with false; the tooltip must then be empty.
    emit set->hovered(false, 1);
    QCOMPARE(shown_tooltip(bars), QString());

    view::ChartCanvas* pie = canvas_named(&dashboard, "Доли категорий в выручке");
    auto* wedges = pie->chart()->findChild<QPieSeries*>();
    QVERIFY(wedges != nullptr);
    // Wedges keep the table's order, so slice 0 is Мебель even though its bar comes last. Its
    // share is 1500 / 1,486,067, about 0.1%.
    emit wedges->hovered(wedges->slices().at(0), true);
    QCOMPARE(shown_tooltip(pie), QString("Мебель: 1 500 (0.1%)"));
  }
  void kpi_card_is_named_by_title_value_and_change() {
    const KpiCard card = kpi_card("Выручка (12 мес)", 150000, -25);
    // The card gets no parent, so no other widget deletes it and the test does so at the end.
    QWidget* widget = view::kpi_card_widget(card, nullptr);
    QCOMPARE(widget->accessibleName(),
             QString("Выручка (12 мес): 150 000, изменение -25.0% к предыдущим 12 мес"));
    delete widget;
  }
  void rows_shown_line() {
    QCOMPARE(rows_shown_text(38671, 998956), std::string("Показано 38 671 из 998 956 строк"));
    // The noun follows the total, not the shown count: totals ending in 1 take строки, except 11,
    // which takes строк.
    QCOMPARE(rows_shown_text(1, 1), std::string("Показано 1 из 1 строки"));
    QCOMPARE(rows_shown_text(0, 21), std::string("Показано 0 из 21 строки"));
    QCOMPARE(rows_shown_text(11, 11), std::string("Показано 11 из 11 строк"));
    view::FilterPanelView panel(filter_panel_model(snapshot(), kRoles, {true, true}));
    panel.show();
    auto* line = panel.findChild<QLabel*>("rows_shown");
    QVERIFY(line != nullptr);
    // The line stays hidden until the first counts arrive. isVisible() also needs the parents to
    // be shown, hence panel.show() above.
    QVERIFY(!line->isVisible());
    panel.set_rows_shown({2, 3, 0});
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QString("Показано 2 из 3 строк"));
  }
  void empty_views_say_what_will_appear() {
    view::DashboardView dashboard;
    dashboard.show();
    // Without a model there is no filter panel and the accessor returns null, so callers have to
    // allow for that.
    QVERIFY(dashboard.filter_panel() == nullptr);
    auto* line = dashboard.findChild<QLabel*>("dashboard_placeholder");
    QVERIFY(line != nullptr && line->isVisible());
    QVERIFY(line->text().contains("после первого анализа"));

    view::SidePanelView panel;
    panel.show();
    QVERIFY(panel.findChild<QLabel*>("side_panel_placeholder") != nullptr);
    Table t = snapshot();
    panel.show_model(side_panel_model(t, kRoles));
    // No events run after show_model, so the placeholder has to leave the tree within that call;
    // one merely marked for later deletion would still be found.
    QVERIFY(panel.findChild<QLabel*>("side_panel_placeholder") == nullptr);
  }
};

TRELMOR_QTEST(ChartReadingTest);
#include "chart_reading_test.moc"
