/*
 * Checks the figures, cards and charts that a side panel model draws from a sales table, along
 * with stepping back by calendar months. The table cases build a few rows with sales_table, pass
 * them with column roles to side_panel_model and compare the result with sums worked out by hand.
 * The newest date in the table fixes two windows, the twelve months up to it and the twelve
 * before, so changing one date can move other rows between them. The cache case instead follows
 * one key through build_side_panel and refresh_side_panel.
 */
#include <QTest>

#include "common/dates/date_parse.h"
#include "desktop/dashboard/model/calendar_months.h"
#include "desktop/dashboard/model/side_panel.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

// These names must match the columns sales_table writes. Sales and profit have no role here; the
// model finds them in the table without one.
const DashboardRoles kRoles{"Дата", "Кат", "", "Товар"};

// The lists run in parallel, one entry per row, so when, sales and any products given must have
// equal lengths.
Table sales_table(const std::vector<std::string>& when, std::vector<double> sales,
                  std::vector<std::optional<std::string>> products = {}) {
  Table t;
  t.set_column("Дата", dates(when));
  t.set_column("Продажи", numbers(std::move(sales)));
  // Cases that don't care about products get "p" on each row, which puts all sales under one
  // product. With no rows the list stays empty.
  if (products.empty()) products.assign(when.size(), std::string("p"));
  t.set_column("Товар", texts(products));
  t.set_column("Кат", texts(std::vector<std::optional<std::string>>(when.size(), "c")));
  return t;
}

}  // namespace

// QtTest runs each private slot as a test, in declared order, and calls a slot once per row of its
// _data twin. A helper added among the slots would run as a test too.
class SidePanelTest : public QObject {
  Q_OBJECT
 private slots:
  // A day the target month lacks becomes that month's last day: 31 March 2023 less 13 months lands
  // in February 2022 and gives the 28th. Where the day exists it stays, and so does the time of
  // day.
  void calendar_months_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leap day") << "2024-02-29" << 12 << "2023-02-28";
    QTest::newRow("to a leap february") << "2024-03-31" << 1 << "2024-02-29";
    QTest::newRow("time kept") << "2024-06-15 10:30" << 12 << "2023-06-15 10:30";
    QTest::newRow("two years") << "2024-01-31" << 24 << "2022-01-31";
    QTest::newRow("across a year") << "2023-03-31" << 13 << "2022-02-28";
  }
  void calendar_months() {
    QFETCH(QString, from);
    QFETCH(int, months);
    QFETCH(QString, expected);
    QCOMPARE(months_before(at(from.toStdString()), months), at(expected.toStdString()));
  }
  // Both window starts are inclusive to the minute. The current one takes 1 + 2 + 32 = 35. The row
  // at 11:59 is a minute too early for it and falls into the previous one, 4 + 8 = 12, while the
  // 16 at 11:00 in 2022 is older than both.
  void windows_of_fifteenth_june() {
    const Table t = sales_table({"2024-06-15 12:00", "2023-06-15 12:00", "2023-06-15 11:59",
                                 "2022-06-15 12:00", "2022-06-15 11:00", "2023-07-02"},
                                {1, 2, 4, 8, 16, 32});
    const SidePanelModel m = side_panel_model(t, kRoles);
    QCOMPARE(*m.figures.current_start, at("2023-06-15 12:00"));
    QCOMPARE(*m.figures.previous_start, at("2022-06-15 12:00"));
    QCOMPARE(m.figures.revenue_now, 35.0);
    QCOMPARE(m.figures.revenue_before, 12.0);
    // A window starting mid-June touches 13 calendar months. The axis begins at July, so the June
    // 2023 point lies left of it and has a blank label; the other twelve are labelled, even the
    // ten months without rows.
    const Series& line = m.monthly_revenue.areas.at(0).series.at(0);
    QCOMPARE(line.dates.size(), size_t{13});
    QCOMPARE(line.dates.front(), at("2023-06-01"));
    QCOMPARE(line.dates.back(), at("2024-06-01"));
    QCOMPARE(*m.monthly_revenue.areas[0].x.date_min, at("2023-07-01"));
    QCOMPARE(line.value_texts.front(), std::string(""));
    QCOMPARE(std::count_if(line.value_texts.begin(), line.value_texts.end(),
                           [](const std::string& s) { return !s.empty(); }),
             12);
    QCOMPARE(line.values[1], 32.0);
    // Axis top and label lift scale with the highest month, July's 32: 41.6 and 4.8.
    QCOMPARE(*m.monthly_revenue.areas[0].y.max, 1.3 * 32);
    QCOMPARE(line.value_label_lift, 0.15 * 32);
    QCOMPARE(line.fill_opacity, 0.15);
    QCOMPARE(line.colour, std::string("#ff8c1a"));
  }
  // The change is (now - before) / before, so 150000 against 200000 gives -25.0%. A previous sum
  // of zero can't be divided by and shows as +0.0%, counted as positive. Halves round to the even
  // neighbour: 112.5 reads 112, yet 1234567.5 reads 1 234 568.
  void cards_data() {
    QTest::addColumn<double>("now");
    QTest::addColumn<double>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("delta");
    QTest::addColumn<bool>("positive");
    QTest::newRow("fall") << 150000.0 << 200000.0 << "150 000"
                          << "-25.0%" << false;
    QTest::newRow("nothing before") << 1234567.5 << 0.0 << "1 234 568"
                                    << "+0.0%" << true;
    QTest::newRow("rise") << 112.5 << 100.0 << "112"
                          << "+12.5%" << true;
    QTest::newRow("negative") << -2500.0 << 1000.0 << "-2 500"
                              << "-350.0%" << false;
  }
  void cards() {
    QFETCH(double, now);
    QFETCH(double, before);
    QFETCH(QString, value);
    QFETCH(QString, delta);
    QFETCH(bool, positive);
    // With 2024-06-01 as the newest date the current window opens on 2023-06-01, so the May 2023
    // row belongs to the previous one.
    const Table t = sales_table({"2024-06-01", "2023-05-01"}, {now, before});
    const SidePanelModel m = side_panel_model(t, kRoles);
    QCOMPARE(m.cards.size(), size_t{1});  // no profit column
    const KpiCard& card = m.cards[0];
    QCOMPARE(card.title, std::string("Выручка (12 мес)"));
    QCOMPARE(QString::fromStdString(card.value_text), value);
    QCOMPARE(QString::fromStdString(*card.delta_text), delta);
    QCOMPARE(card.positive, positive);
    QCOMPARE(card.arrow(), std::string(positive ? "▲" : "▼"));
    QCOMPARE(card.colour(), std::string(positive ? "#2ecc71" : "#e74c3c"));
  }
  // The window opens on 2023-08-20 and holds both rows. Having no earlier row differs from an
  // earlier sum of zero: the card gets a text instead of a percentage, no arrow, and compared is
  // false.
  void eight_months_and_profit_without_before() {
    // Nothing in the twelve months before: no change is made up against them.
    Table t = sales_table({"2024-08-20", "2024-01-03"}, {10, 20});
    t.set_column("Прибыль", numbers({3, 4}));
    const SidePanelModel m = side_panel_model(t, kRoles);
    QCOMPARE(m.cards.size(), size_t{2});
    QCOMPARE(*m.cards[0].delta_text, std::string("нет данных за предыдущие 12 мес"));
    QCOMPARE(m.cards[1].title, std::string("Прибыль (12 мес)"));
    QCOMPARE(m.cards[1].value_text, std::string("7"));
    QCOMPARE(*m.cards[1].delta_text, std::string("нет данных за предыдущие 12 мес"));
    QVERIFY(!m.cards[1].compared);
    QCOMPARE(m.cards[1].arrow(), std::string());
  }
  void profit_column_with_a_text_cell() {
    // "abc" in the previous window; the numbers, also those written as text, still count.
    Table t = sales_table({"2023-01-10", "2022-06-10", "2024-02-10", "2024-03-10"}, {1, 2, 3, 4});
    Column mixed = numbers({10, 20, 30, 5});
    mixed.set_cell(1, std::string("abc"));
    // The same profits come as an all-text column and as a numeric one with a single text cell;
    // both must give equal figures. Now is 30 + 5 = 35, before is 10 with "abc" skipped, hence
    // +250.0%.
    for (const Column& profit : {texts({"10", "abc", "30", "5"}), mixed}) {
      t.set_column("Прибыль", profit);
      const SidePanelModel m = side_panel_model(t, kRoles);
      QVERIFY(m.figures.has_profit);
      QCOMPARE(m.figures.profit_now, 35.0);
      QCOMPARE(m.figures.profit_before, 10.0);
      QCOMPARE(m.cards.at(1).value_text, std::string("35"));
      QCOMPARE(*m.cards.at(1).delta_text, std::string("+250.0%"));
    }
  }
  // Both rows add up to one March point of 12. With a single month there is no earlier point to
  // cut off, so the axis start stays unset.
  void single_month() {
    const SidePanelModel m =
        side_panel_model(sales_table({"2024-03-02", "2024-03-20"}, {5, 7}), kRoles);
    const PlotArea& area = m.monthly_revenue.areas.at(0);
    QCOMPARE(area.series.at(0).values, std::vector<double>{12});
    QCOMPARE(area.series[0].value_texts, std::vector<std::string>{"12"});
    QVERIFY(!area.x.date_min.has_value());
    QCOMPARE(*area.y.max, 1.3 * 12);
    QCOMPARE(area.title, std::string("Выручка по месяцам"));
  }
  // Rows are summed per product first: a 30, c 10, b 5 + 1 = 6. With fewer than five products the
  // top half, falling, and the bottom half, rising, each hold all of them. Colour tells the halves
  // apart.
  void three_products_drawn_twice() {
    const Table t = sales_table({"2024-01-01", "2024-01-02", "2024-01-03", "2024-01-04"},
                                {5, 30, 10, 1}, {"b", "a", "c", "b"});
    const SidePanelModel m = side_panel_model(t, kRoles);
    const Figure& chart = *m.products.chart;
    QCOMPARE(chart.width_in, 3.5);
    QCOMPARE(m.categories.chart->width_in, 3.0);
    const Series& bars = chart.areas.at(0).series.at(0);
    QCOMPARE(bars.labels, (std::vector<std::string>{"a", "c", "b", "b", "c", "a"}));
    QCOMPARE(bars.values, (std::vector<double>{30, 10, 6, 6, 10, 30}));
    QCOMPARE(bars.item_colours, (std::vector<std::string>{"#ff8c1a", "#ff8c1a", "#ff8c1a",
                                                          "#cccccc", "#cccccc", "#cccccc"}));
    QCOMPARE(chart.areas[0].title, std::string("Top / Bottom 5 продуктов"));
    QVERIFY(chart.areas[0].y.inverted);
  }
  // The top half takes the five largest from n11 down, the bottom half the five smallest from n0
  // up, so n5 and n6 appear in neither.
  void twelve_entries_cut_to_five_each() {
    std::vector<std::string> names;
    std::vector<double> sums;
    for (int i = 0; i < 12; ++i) {
      names.push_back("n" + std::to_string(i));
      sums.push_back(i * 1000.0);
    }
    const Figure chart = top_bottom_chart(names, sums, "Top / Bottom 5 категорий");
    const Series& bars = chart.areas[0].series[0];
    QCOMPARE(bars.labels, (std::vector<std::string>{"n11", "n10", "n9", "n8", "n7", "n0", "n1",
                                                    "n2", "n3", "n4"}));
    QCOMPARE(bars.value_texts[0], std::string("11 000"));
  }
  void no_rows_and_no_roles() {
    // No row: the panel says it has no data, not "0" and "+0.0%".
    const SidePanelModel m = side_panel_model(sales_table({}, {}), {"Дата", "", "", ""});
    QCOMPARE(m.cards[0].value_text, std::string("Нет данных"));
    QVERIFY(!m.cards[0].delta_text.has_value());
    QVERIFY(m.monthly_revenue.areas.at(0).series.empty());
    QCOMPARE(m.monthly_revenue.areas.at(0).centre_text,
             std::string("Нет данных: не осталось ни одной строки"));
    QCOMPARE(m.products.placeholder, std::string("Продукты не выбраны"));
    QCOMPARE(m.categories.placeholder, std::string("Категории не выбраны"));
    // Here the roles are set but no row is left, so the placeholder speaks of missing data rather
    // than of a role not chosen.
    const SidePanelModel filtered_out = side_panel_model(sales_table({}, {}), kRoles);
    QVERIFY(!filtered_out.products.chart.has_value());
    QCOMPARE(filtered_out.products.placeholder, std::string("Нет данных"));
  }
  // An empty key makes the first build return a panel and fill the key; the same input again
  // returns nothing, meaning no change. Refresh returns a panel even then. A missing date role or
  // a null table also gives nothing.
  void cache_key() {
    const Table t = sales_table({"2024-01-01"}, {5});
    std::optional<SidePanelKey> key;
    QVERIFY(build_side_panel(&t, kRoles, key).has_value());
    QVERIFY(!build_side_panel(&t, kRoles, key).has_value());
    QVERIFY(refresh_side_panel(&t, kRoles, key).has_value());
    QVERIFY(!build_side_panel(&t, {"", "Кат", "", ""}, key).has_value());
    QVERIFY(!build_side_panel(nullptr, kRoles, key).has_value());
    // Only the date differs from the first table; roles, row count and sales are the same.
    const Table later = sales_table({"2024-01-02"}, {5});
    QVERIFY(build_side_panel(&later, kRoles, key).has_value());
  }
};

// Stores the factory during static initialisation, before main walks the list. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
TRELMOR_QTEST(SidePanelTest);
#include "side_panel_test.moc"
