/*
 * Checks the step from statistics tables to chart descriptions: which pages appear for the chosen
 * roles, and which labels, values, colours and texts their figures carry. The helpers build small
 * tables, the page functions turn them into figures, and the slots compare the fields. Category,
 * product and overview pages read the statistics, while the dynamics page reads the working table
 * of dates and sales. The slots share no state, so they can run in any order.
 */
#include <QTest>

#include "desktop/dashboard/model/chart_pages.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

// Reduces the pages to their captions, in page order, so one comparison checks both which pages
// exist and how they follow each other.
std::vector<std::string> captions(const DashboardPages& pages) {
  std::vector<std::string> out;
  for (const ChartPage& page : pages.pages) out.push_back(page.caption);
  return out;
}

StatisticsTables three_roles() {
  StatisticsTables s;
  s.cat_stats = stats_table("Кат", {"Быт", "Еда", "Одежда"}, {300, 1234567.5, 0});
  s.cat2_stats = stats_table("Регион", {"Юг", "Север"}, {10, 20});
  s.prod_stats = stats_table("Товар", {"a", "b"}, {1, 2});
  return s;
}

Table sales_by_date(const std::vector<std::string>& when, std::vector<double> sales) {
  Table t;
  t.set_column("Дата", dates(when));
  t.set_column("Продажи", numbers(std::move(sales)));
  return t;
}

}  // namespace

// No chart is drawn here: figures are compared as plain data, so a failure points at the model and
// not at the view.
class ChartPagesTest : public QObject {
  Q_OBJECT
 private slots:
  void pages_for_roles_and_flags() {
    const Table working = sales_by_date({"2024-01-05"}, {5});
    const StatisticsTables all = three_roles();
    // The roles stand in the order date, first category, second category, product. An empty string
    // leaves a role unchosen.
    const DashboardRoles every{"Дата", "Кат", "Регион", "Товар"};
    QCOMPARE(
        captions(build_chart_pages(all, every, &working, {})),
        (std::vector<std::string>{"Обзор", "Категории", "Анализ: Регион", "Продукты", "Динамика"}));
    // No first category role: texts on both sides of the overview, no categories page.
    const DashboardPages no_category =
        build_chart_pages(all, {"Дата", "", "Регион", "Товар"}, &working, {});
    QCOMPARE(captions(no_category),
             (std::vector<std::string>{"Обзор", "Анализ: Регион", "Продукты", "Динамика"}));
    const Figure& overview = no_category.pages[0].figure;
    QCOMPARE(overview.width_in, 12.0);
    QCOMPARE(overview.areas[0].centre_text, std::string("Категории не выбраны"));
    QCOMPARE(overview.areas[1].centre_text, std::string("Treemap недоступен"));
    QVERIFY(!overview.areas[0].x.visible && !overview.areas[1].y.visible);
    // Treemap facility off.
    const DashboardPages no_treemap = build_chart_pages(all, every, &working, {true, false});
    QCOMPARE(no_treemap.pages[0].figure.areas[1].centre_text, std::string("Treemap недоступен"));
    QCOMPARE(no_treemap.pages[0].figure.areas[0].title, std::string("Доли категорий в выручке"));
    // Filters that left no rows: empty statistics, only the overview.
    StatisticsTables empty;
    // All four roles are still chosen here. Pages depend on rows as well as roles, so tables
    // without rows give no page of their own, and the overview shows the same text as for a
    // missing role.
    empty.cat_stats = stats_table("Кат", {}, {});
    const Table none = sales_by_date({}, {});
    const DashboardPages left = build_chart_pages(empty, every, &none, {});
    QCOMPARE(captions(left), std::vector<std::string>{"Обзор"});
    QCOMPARE(left.pages[0].figure.areas[0].centre_text, std::string("Категории не выбраны"));
  }
  void category_bars_largest_first() {
    const ChartPage page = categories_page(three_roles().cat_stats, "Кат");
    QCOMPARE(page.figure.width_in, 10.0);
    const PlotArea& area = page.figure.areas.at(0);
    QCOMPARE(area.title, std::string("Продажи по категориям (после фильтрации)"));
    QCOMPARE(area.x.label_rotation, 45.0);
    const Series& bars = area.series.at(0);
    QVERIFY(bars.kind == SeriesKind::VerticalBars);
    QCOMPARE(bars.labels, (std::vector<std::string>{"Еда", "Быт", "Одежда"}));
    // Sorting moves Еда ahead of Быт, and the zero total keeps its bar. 1234567.5 lies halfway
    // between two integers, of which 1,234,568 is the even one.
    QCOMPARE(bars.values, (std::vector<double>{1234567.5, 300, 0}));
    // Comma thousands, no decimals, halves to even.
    QCOMPARE(bars.value_texts, (std::vector<std::string>{"1,234,568", "300", "0"}));
    QCOMPARE(bars.value_font_size, 9);
  }
  void second_category_cut_to_fifteen() {
    std::vector<std::optional<std::string>> keys;
    std::vector<double> totals;
    for (int i = 0; i < 20; ++i) {
      keys.push_back("r" + std::to_string(100 + i));
      // Totals fall from 0 to -19,000, so the fifteen largest are r100 to r114 and the last bar
      // kept is 14 * -1000. Negative totals stay as bars.
      totals.push_back(-1000.0 * i);
    }
    const ChartPage page = second_category_page(stats_table("Регион", keys, totals), "Регион");
    QCOMPARE(page.caption, std::string("Анализ: Регион"));
    const PlotArea& area = page.figure.areas.at(0);
    QCOMPARE(area.title, std::string("Продажи по: Регион"));
    const Series& bars = area.series.at(0);
    QCOMPARE(bars.values.size(), size_t{15});
    QCOMPARE(bars.labels.front(), std::string("r100"));
    QCOMPARE(bars.labels.back(), std::string("r114"));
    QCOMPARE(bars.value_texts[14], std::string("-14,000"));
    QCOMPARE(bars.colour, std::string("#3498db"));
    QCOMPARE(bars.value_font_size, 8);
    QCOMPARE(second_category_page(stats_table("Р", {"a", "b", "c"}, {1, 2, 3}), "Р")
                 .figure.areas[0]
                 .series[0]
                 .values.size(),
             size_t{3});
  }
  void products_top_ten_inverted() {
    std::vector<std::optional<std::string>> keys;
    std::vector<double> totals;
    for (int i = 0; i < 12; ++i) {
      keys.push_back("p" + std::to_string(i));
      // Besides the four ties the totals are 11, 10, 8, 7, 5, 4, 2 and 1; the cut at ten drops the
      // last two, p2 and p1.
      totals.push_back(i % 3 == 0 ? 50 : i);  // p0, p3, p6, p9 tie at 50
    }
    const ChartPage page = products_page(stats_table("Товар", keys, totals), "Товар");
    QCOMPARE(page.figure.width_in, 12.0);
    const PlotArea& area = page.figure.areas.at(0);
    QVERIFY(area.y.inverted);
    QCOMPARE(area.title, std::string("Топ-10 продуктов по продажам"));
    const Series& bars = area.series.at(0);
    QVERIFY(bars.kind == SeriesKind::HorizontalBars);
    // Among equal totals the earlier row first.
    QCOMPARE(bars.labels, (std::vector<std::string>{"p0", "p3", "p6", "p9", "p11", "p10", "p8",
                                                    "p7", "p5", "p4"}));
    const ChartPage four =
        products_page(stats_table("Товар", {"a", "b", "c", "d"}, {4, 9, 1, 5}), "Товар");
    QCOMPARE(four.figure.areas[0].series[0].labels, (std::vector<std::string>{"b", "d", "a", "c"}));
  }
  void pie_shares_and_negative_category() {
    StatisticsTables s;
    s.cat_stats = stats_table("Кат", {"A", "B", "C", "D"}, {300, -50, 100, 0});
    const ChartPage page = overview_page(s, {"", "Кат", "", ""}, {});
    const Series& pie = page.figure.areas.at(0).series.at(0);
    QVERIFY(pie.kind == SeriesKind::Pie);
    QCOMPARE(pie.start_angle, 90.0);
    // The negative total gets no wedge and is named in `left_out`. Shares are taken of the rest:
    // 300 + 100 + 0 = 400, so A is 300 / 400 = 75%. The zero of D still counts as an entry, at
    // 0.0%.
    QCOMPARE(pie.labels, (std::vector<std::string>{"A", "C", "D"}));
    QCOMPARE(pie.value_texts, (std::vector<std::string>{"75.0%", "25.0%", "0.0%"}));
    QCOMPARE(pie.left_out, std::vector<std::string>{"B"});
    // The treemap keeps only positive totals, in table order, at opacity 0.8. Each category
    // has the Set3 colour of its place among all four, the same as its wedge.
    const PlotArea& right = page.figure.areas.at(1);
    QCOMPARE(right.title, std::string("Treemap категорий"));
    const Series& map = right.series.at(0);
    QCOMPARE(map.labels, (std::vector<std::string>{"A", "C"}));
    QCOMPARE(map.item_colours, (std::vector<std::string>{"#8dd3c7", "#d9d9d9"}));
    QCOMPARE(pie.item_colours, (std::vector<std::string>{"#8dd3c7", "#d9d9d9", "#ffed6f"}));
    QCOMPARE(map.opacity, 0.8);
    QCOMPARE(map.rects.size(), size_t{2});
    QCOMPARE(map.rects[0].width * map.rects[0].height, 7500.0);
    // No positive total: an empty right area, and no wedge to share out.
    s.cat_stats = stats_table("Кат", {"A", "B"}, {0, -1});
    const ChartPage flat = overview_page(s, {"", "Кат", "", ""}, {});
    QVERIFY(flat.figure.areas[1].series.empty());
    QVERIFY(flat.figure.areas[1].centre_text.empty());
    QVERIFY(flat.figure.areas[0].series[0].values.empty());
  }
  void treemap_failure_shows_text() {
    StatisticsTables s;
    // Each total is a valid double, but their sum exceeds the largest one, about 1.8e308, and
    // becomes infinite. The failure turns into a text in the treemap's area, and the page is still
    // returned.
    s.cat_stats = stats_table("Кат", {"A", "B"}, {1e308, 1e308});
    const ChartPage page = overview_page(s, {"", "Кат", "", ""}, {});
    QCOMPARE(page.figure.areas[1].centre_text, std::string("Ошибка построения Treemap"));
  }
  void dynamics_line_with_empty_month() {
    // The rows are out of order, one is late on the last day of March and one has no date. January
    // sums to 100 + 20 = 120; the undated 7 counts nowhere.
    const Table working =
        sales_by_date({"2024-01-10", "2024-03-31 18:00", "2024-01-20", ""}, {100, 50, 20, 7});
    const auto page = dynamics_page(working, "Дата");
    QVERIFY(page.has_value());
    const PlotArea& area = page->figure.areas.at(0);
    QCOMPARE(area.title, std::string("Динамика продаж по месяцам"));
    QVERIFY(area.legend && area.x.dates);
    const Series& sales = area.series.at(0);
    QCOMPARE(sales.legend, std::string("Продажи"));
    QVERIFY(sales.circle_markers);
    // Each month is stamped with its last day at midnight. February has no rows yet gets its own
    // point with 0, so the months stay evenly covered.
    QCOMPARE(sales.dates,
             (std::vector<DateTime>{at("2024-01-31"), at("2024-02-29"), at("2024-03-31")}));
    QCOMPARE(sales.values, (std::vector<double>{120, 0, 50}));
    const Series& average = area.series.at(1);
    QCOMPARE(average.legend, std::string("Скользящая средняя (3)"));
    QVERIFY(average.dashed);
    QCOMPARE(average.colour, std::string("#ffa500"));
    // The window is shorter at the start: 120, then (120 + 0) / 2 = 60, then (120 + 0 + 50) / 3.
    // Vectors are compared with ==, without the tolerance QCOMPARE gives single doubles, so the
    // expected value is written as the division.
    QCOMPARE(average.values, (std::vector<double>{120, 60, 170.0 / 3}));
  }
  void dynamics_needs_datetimes() {
    Table text_dates;
    // The text looks like a date, but the column's type decides: a text column gives no dynamics
    // page.
    text_dates.set_column("Дата", texts({"2024-01-01"}));
    text_dates.set_column("Продажи", numbers({1}));
    QVERIFY(!dynamics_page(text_dates, "Дата").has_value());
    const DashboardPages pages =
        build_chart_pages(three_roles(), {"Дата", "", "", ""}, &text_dates, {});
    QVERIFY(pages.find("Динамика") == nullptr);
    // A failure while grouping is one output line; the other pages stay.
    Table text_sales;
    text_sales.set_column("Дата", dates({"2024-01-01"}));
    text_sales.set_column("Продажи", texts({"x"}));
    const DashboardPages failed =
        build_chart_pages(three_roles(), {"Дата", "", "", ""}, &text_sales, {});
    QCOMPARE(failed.output_lines.size(), size_t{1});
    QVERIFY(failed.output_lines[0].starts_with("Ошибка при построении динамики: "));
    // Only the overview is left, although the statistics hold all three tables: the empty roles
    // leave their pages out.
    QCOMPARE(failed.pages.size(), size_t{1});
  }
};

TRELMOR_QTEST(ChartPagesTest);
#include "chart_pages_test.moc"
