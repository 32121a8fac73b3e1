// Rows whose date cannot be read are left out of the dynamics page and the side panel; the
// filter panel's rows line counts them.
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

#include "desktop/dashboard/model/dashboard_session.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

const DashboardRoles kRoles{"Дата", "Кат", "", ""};

// Dates as the file gave them: two cannot be read, one is empty.
Table text_dated() {
  Table t;
  t.set_column("Дата", texts({"2024-01-05", "не дата", "2024-02-10", std::nullopt, "2024-13-45",
                              "2024-03-01"}));
  t.set_column("Кат", texts({"a", "a", "b", "b", "a", "b"}));
  t.set_column("Продажи", numbers({1, 2, 3, 4, 5, 6}));
  return t;
}

}  // namespace

class RowsWithoutDateTest : public QObject {
  Q_OBJECT
 private slots:
  void count_data() {
    QTest::addColumn<bool>("converted");
    QTest::newRow("texts as read") << false;
    QTest::newRow("converted to date-times") << true;
  }
  void count() {
    QFETCH(bool, converted);
    Table t = text_dated();
    if (converted) {
      Table with_times;
      with_times.set_column("Дата", dates({"2024-01-05", "", "2024-02-10", "", "", "2024-03-01"}));
      t.set_column("Дата", with_times.column("Дата"));
    }
    QCOMPARE(rows_without_date(t, "Дата"), size_t{3});
  }
  void rows_line_data() {
    QTest::addColumn<qulonglong>("shown");
    QTest::addColumn<qulonglong>("total");
    QTest::addColumn<qulonglong>("undated");
    QTest::addColumn<QString>("text");
    QTest::newRow("all dated") << 6ULL << 6ULL << 0ULL << "Показано 6 из 6 строк";
    QTest::newRow("a million") << 1000000ULL << 1000000ULL << 1099ULL
                               << "Показано 1 000 000 из 1 000 000 строк\n"
                                  "без читаемой даты: 1 099 — не входят в «Динамику» и сводку";
  }
  void rows_line() {
    QFETCH(qulonglong, shown);
    QFETCH(qulonglong, total);
    QFETCH(qulonglong, undated);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(rows_shown_text(shown, total, undated)), text);
    // No comma grouping in what a reader hears.
    QVERIFY(!text.contains(QRegularExpression("\\d,\\d")));
  }
  void session_counts_the_working_table() {
    Table working = text_dated();
    const DashboardSession session(working, kRoles, {true, true});
    // At the run's end the date column is still text.
    RowsShown rows = session.rows_shown(working);
    QCOMPARE(rows.shown, size_t{6});
    QCOMPARE(rows.total, size_t{6});
    QCOMPARE(rows.undated, size_t{3});

    // A category filter keeps undated rows: they are counted among the shown ones.
    std::optional<SidePanelKey> key;
    FilterSelection only_a;
    only_a.categories = {Cell{std::string("a")}};
    session.apply_filters(only_a, working, key);
    rows = session.rows_shown(working);
    QCOMPARE(rows.shown, size_t{3});
    QCOMPARE(rows.undated, size_t{2});

    // A period bound drops every undated row.
    FilterSelection period;
    period.date_from = "2024-01-01";
    session.apply_filters(period, working, key);
    rows = session.rows_shown(working);
    QCOMPARE(rows.shown, size_t{3});
    QCOMPARE(rows.undated, size_t{0});

    // Without a date role there is nothing to count.
    Table plain = text_dated();
    const DashboardSession no_date(plain, {"", "Кат", "", ""}, {true, true});
    QCOMPARE(no_date.rows_shown(plain).undated, size_t{0});
  }
  void filter_panel_shows_the_count() {
    Table working = text_dated();
    const DashboardSession session(working, kRoles, {true, true});
    view::FilterPanelView panel(session.filter_panel());
    panel.show();
    panel.set_rows_shown(session.rows_shown(working));
    auto* line = panel.findChild<QLabel*>("rows_shown");
    QVERIFY(line->isVisible());
    QCOMPARE(
        line->text(),
        QString("Показано 6 из 6 строк\nбез читаемой даты: 3 — не входят в «Динамику» и сводку"));
  }
};

TRELMOR_QTEST(RowsWithoutDateTest);
#include "rows_without_date_test.moc"
