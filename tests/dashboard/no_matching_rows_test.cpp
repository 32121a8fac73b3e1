// Empty is said plainly: filters that leave no row give one notice on the dashboard, and the
// side panel says it has no data instead of showing zero and a change against nothing.
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <cmath>

#include "desktop/dashboard/model/chart_pages.h"
#include "desktop/dashboard/model/dashboard_session.h"
#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/side_panel_view.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

const DashboardRoles kRoles{"Дата", "Кат", "Регион", "Товар"};

// Three rows from January to March 2024 with a revenue of 60. The "Прибыль" column is what gives
// the side panel its second card.
Table snapshot() {
  Table t;
  t.set_column("Дата", dates({"2024-01-05", "2024-02-05", "2024-03-05"}));
  t.set_column("Кат", texts({"a", "b", "a"}));
  t.set_column("Регион", texts({"Север", "Юг", "Юг"}));
  t.set_column("Товар", texts({"p", "q", "r"}));
  t.set_column("Продажи", numbers({10, 20, 30}));
  t.set_column("Прибыль", numbers({1, 2, 3}));
  return t;
}

// A period after every row.
FilterSelection after_every_row() {
  // The last row is dated 5 March 2024, so a start alone is enough to leave nothing.
  FilterSelection s;
  s.date_from = "2025-01-01";
  return s;
}

// findChildren searches all levels and also returns hidden labels, so a text found absent is
// absent from the whole widget tree.
QStringList label_texts(const QWidget& root) {
  QStringList texts;
  for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text();
  return texts;
}

}  // namespace

class NoMatchingRowsTest : public QObject {
  Q_OBJECT
 private slots:
  void filters_leaving_no_row_give_one_notice() {
    Table working = snapshot();
    // The session must keep its rows apart from working: the filter empties working, and the reset
    // further down still brings the pages back.
    const DashboardSession session(working, kRoles, {true, true});
    std::optional<SidePanelKey> key;
    const auto action = session.apply_filters(after_every_row(), working, key);
    QCOMPARE(working.row_count(), size_t{0});
    const DashboardPages& pages = *action.pages;
    QCOMPARE(pages.pages.size(), size_t{1});
    const std::vector<PlotArea>& areas = pages.pages[0].figure.areas;
    QCOMPARE(areas.size(), size_t{1});
    QCOMPARE(areas[0].centre_text, std::string(kNoMatchingRows));
    // The notice has to name the reset, so that the user sees the way out.
    QVERIFY(areas[0].centre_text.find("Сброс") != std::string::npos);
    // Nothing that reads like a missing role or a missing facility.
    for (const PlotArea& area : areas) {
      QVERIFY(area.centre_text.find("не выбраны") == std::string::npos);
      QVERIFY(area.centre_text.find("недоступен") == std::string::npos);
    }
    // The reset brings every page back.
    FilterSelection selection = after_every_row();
    // The working table is empty when the reset begins; more than one page means the rows came
    // from the session's snapshot.
    const auto reset = session.reset(selection, working, key);
    QVERIFY(reset.pages.pages.size() > 1);
  }
  void side_panel_says_it_has_no_data() {
    Table working = snapshot();
    const DashboardSession session(working, kRoles, {true, true});
    std::optional<SidePanelKey> key;
    const auto action = session.apply_filters(after_every_row(), working, key);
    const SidePanelModel& m = *action.side_panel;
    QCOMPARE(m.cards.size(), size_t{2});
    for (const KpiCard& card : m.cards) {
      QCOMPARE(card.value_text, std::string(kNoData));
      // With no rows there is neither a change nor a text about one, unlike a card that has a
      // value but nothing to compare it with.
      QVERIFY(!card.delta_text.has_value());
    }
    // NaN stands for a change that cannot be computed. It is unequal even to itself, so it has to
    // be tested with isnan and not by comparison.
    QVERIFY(std::isnan(m.figures.revenue_change));
    const PlotArea& monthly = m.monthly_revenue.areas.at(0);
    QCOMPARE(monthly.centre_text, std::string(kNoRowsLeft));
    QVERIFY(monthly.series.empty());
    QCOMPARE(m.products.placeholder, std::string(kNoData));
    QCOMPARE(m.categories.placeholder, std::string(kNoData));
    QVERIFY(!m.products.chart && !m.categories.chart);
  }
  void rows_without_any_readable_date() {
    Table t = snapshot();
    // The three rows and their sales remain but none can be placed in time, so the notice differs
    // from the one for an empty table.
    t.set_column("Дата", texts({"завтра", std::nullopt, "?"}));
    const SidePanelModel m = side_panel_model(t, {"Дата", "", "", ""});
    QCOMPARE(m.cards.at(0).value_text, std::string(kNoData));
    QCOMPARE(m.monthly_revenue.areas.at(0).centre_text, std::string(kNoDatedRows));
    // A role not chosen still says so.
    QCOMPARE(m.products.placeholder, std::string("Продукты не выбраны"));
    QCOMPARE(m.categories.placeholder, std::string("Категории не выбраны"));
  }
  void nothing_before_is_no_change() {
    // Eight months of data: the twelve months before hold no row.
    Table t = snapshot();
    const SidePanelModel m = side_panel_model(t, kRoles);
    QCOMPARE(m.cards.size(), size_t{2});
    for (const KpiCard& card : m.cards) {
      // Here there is revenue to show, so the card has a text saying that the comparison is
      // missing, with no arrow and a grey colour.
      QCOMPARE(*card.delta_text, std::string(kNothingToCompare));
      QVERIFY(!card.compared);
      QCOMPARE(card.arrow(), std::string());
      QCOMPARE(card.colour(), std::string(kNoComparisonGrey));
    }
    QCOMPARE(m.cards[0].value_text, std::string("60"));
    QVERIFY(std::isnan(m.figures.revenue_change) && std::isnan(m.figures.profit_change));
    // One row a year earlier is something to compare with.
    Table with_before = snapshot();
    // The first row moves into the twelve months before. Revenue is now 20 + 30 = 50 against 10, a
    // change of (50 - 10) / 10, or +400.0%.
    with_before.set_column("Дата", dates({"2023-02-01", "2024-02-05", "2024-03-05"}));
    const KpiCard card = side_panel_model(with_before, kRoles).cards.at(0);
    QVERIFY(card.compared);
    QCOMPARE(*card.delta_text, std::string("+400.0%"));
    QCOMPARE(card.arrow(), std::string("▲"));
  }
  void drawn_notice_and_no_data_panel() {
    Table working = snapshot();
    const DashboardSession session(working, kRoles, {true, true});
    std::optional<SidePanelKey> key;
    const auto action = session.apply_filters(after_every_row(), working, key);

    view::DashboardView dashboard(session.filter_panel());
    dashboard.resize(1100, 700);
    dashboard.show();
    dashboard.show_pages(*action.pages);
    QCOMPARE(dashboard.notebook()->count(), 1);
    const QStringList texts = label_texts(*dashboard.notebook());
    // Passing the size as well means the conversion does not depend on a terminating zero.
    QVERIFY(texts.contains(QString::fromUtf8(kNoMatchingRows.data(), kNoMatchingRows.size())));
    // On a string list, contains compares whole entries, so these two checks look for labels with
    // exactly this text.
    QVERIFY(!texts.contains("Категории не выбраны"));
    QVERIFY(!texts.contains("Treemap недоступен"));

    view::SidePanelView panel;
    panel.resize(420, 700);
    panel.show();
    panel.show_model(*action.side_panel);
    const QStringList side = label_texts(panel);
    QVERIFY(side.contains("Нет данных"));
    QVERIFY(side.contains(QString::fromUtf8(kNoRowsLeft.data(), kNoRowsLeft.size())));
    for (const QString& text : side) {
      // On a single QString, contains searches within the text, so an arrow is found even beside a
      // number.
      QVERIFY2(!text.contains("▲") && !text.contains("▼"), qPrintable(text));
      QVERIFY2(text != "0", "no zero revenue");
    }
  }
  void card_without_comparison_is_drawn_grey_without_arrow() {
    Table t = snapshot();
    const KpiCard card = side_panel_model(t, kRoles).cards.at(0);
    // Created without a parent, so no other widget deletes it and the test does so at the end.
    QWidget* widget = view::kpi_card_widget(card, nullptr);
    QCOMPARE(widget->accessibleName(),
             QString("Выручка (12 мес): 60, нет данных за предыдущие 12 мес"));
    const QStringList texts = label_texts(*widget);
    QVERIFY(texts.contains("нет данных за предыдущие 12 мес"));
    // Joining the labels lets the search find the change inside a longer text, which the list's
    // own contains would miss.
    QVERIFY(!texts.join(' ').contains("+0.0%"));
    delete widget;
  }
};

TRELMOR_QTEST(NoMatchingRowsTest);
#include "no_matching_rows_test.moc"
