/*
 * Runs filter selections, resets and repeated actions through a dashboard session over one small
 * fixed table and checks what comes out. A session holds the original table: apply_filters writes
 * the surviving rows into the caller's working table and returns statistics, pages and a side
 * panel, while reset clears the selection in place and puts the original rows back. The caller
 * also hands in a side panel key, which can carry over from one action to the next. The last tests
 * turn to reuse, where a session or cache that has already worked must give the same results as a
 * fresh one.
 */
#include <QTest>

#include "desktop/dashboard/model/dashboard_session.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

// Eight rows; "Продажи" is the row number, so a filtered table is told by its sum.
Table snapshot() {
  // The sales are powers of two, so each subset of rows has a sum of its own: 44 can only be 4 + 8
  // + 32. A further row needs the next power, 256, and changes the sums expected below.
  Table t;
  // The dates stay texts, so the filter has to convert them. They cover bare dates, dates with a
  // time, two moments on 31 March, an unreadable text, a missing value and a day before March.
  t.set_column("Дата", texts({"2024-03-01", "2024-03-15 10:00", "2024-03-31", "2024-03-31 09:30",
                              "2024-04-01", "не дата", std::nullopt, "2024-02-29"}));
  t.set_column("Кат", texts({"A", "B", "C", "A", "B", "C", "A", "B"}));
  t.set_column("Кат2", texts({"x", "x", "y", "y", "x", "y", "x", "y"}));
  t.set_column("Товар", texts({"p", "q", "p", "q", "p", "q", "p", "q"}));
  t.set_column("Продажи", numbers({1, 2, 4, 8, 16, 32, 64, 128}));
  return t;
}

const DashboardRoles kRoles{"Дата", "Кат", "Кат2", "Товар"};

// The sum tells which rows are left. An empty table gives 0, because the loop never asks for a
// value; the "start after end" case relies on that.
double sales_sum(const Table& t) {
  double sum = 0;
  for (size_t i = 0; i < t.row_count(); ++i) sum += t.column("Продажи").number_at(i);
  return sum;
}

// What a page set shows, as comparable texts: captions, and per series its labels, values,
// dates and value texts.
std::vector<std::string> shown(const DashboardPages& pages) {
  std::vector<std::string> out = pages.output_lines;
  for (const ChartPage& page : pages.pages) {
    out.push_back(page.caption);
    for (const PlotArea& area : page.figure.areas) {
      // An area adds this line even when it has no series, so a page that holds just a notice
      // still takes part in the comparison.
      out.push_back(area.title + "|" + area.centre_text);
      for (const Series& s : area.series) {
        for (size_t i = 0; i < s.labels.size(); ++i) out.push_back(s.labels[i]);
        for (double v : s.values) out.push_back(std::to_string(v));
        for (const DateTime& d : s.dates) out.push_back(std::to_string(d.micros));
        for (const std::string& t : s.value_texts) out.push_back(t);
      }
    }
  }
  return out;
}

std::vector<std::string> shown(const SidePanelModel& panel) {
  std::vector<std::string> out;
  for (const KpiCard& card : panel.cards)
    out.push_back(card.title + card.value_text + card.delta_text.value_or(""));
  // Pointers spare copying the figures and let nullptr mark a chart that is not there.
  // Dereferencing the empty optional instead would be undefined behaviour.
  for (const Figure* figure :
       {&panel.monthly_revenue, panel.products.chart ? &*panel.products.chart : nullptr,
        panel.categories.chart ? &*panel.categories.chart : nullptr}) {
    if (figure == nullptr) continue;
    for (const PlotArea& area : figure->areas)
      for (const Series& s : area.series) {
        for (const std::string& label : s.labels) out.push_back(label);
        for (double v : s.values) out.push_back(std::to_string(v));
      }
  }
  return out;
}

}  // namespace

// Qt Test runs the private slots as test functions and takes the rows for selections from the slot
// of the same name with _data added, so the two must be renamed together.
class DashboardFiltersTest : public QObject {
  Q_OBJECT
 private slots:
  void selections_data() {
    // Rows fill these columns by position, while selections fetches them by name. Order and types
    // here must match the values streamed into each row.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("cats");
    QTest::addColumn<QStringList>("cats2");
    QTest::addColumn<QString>("product");
    QTest::addColumn<double>("sum");
    // "Все" leaves the product open, just as the empty text does in later rows. With no period
    // set, the undated rows 32 and 64 stay in.
    QTest::newRow("nothing") << ""
                             << "" << QStringList{} << QStringList{} << "Все" << 255.0;
    // A bare end date is midnight: 31 March 09:30 falls outside.
    QTest::newRow("march") << "2024-03-01"
                           << "2024-03-31" << QStringList{} << QStringList{} << "" << 7.0;
    QTest::newRow("end with time")
        << "2024-03-01"
        << "2024-03-31 09:30" << QStringList{} << QStringList{} << "" << 15.0;
    // The unreadable start is dropped and the end still applies, leaving 1 + 128. The row with 2
    // lies at 10:00 on 15 March, after the midnight end, and the undated rows drop out once a
    // period holds.
    QTest::newRow("unreadable start")
        << "весной"
        << "2024-03-15" << QStringList{} << QStringList{} << "" << 129.0;
    // With neither end readable there is no period at all, so even the undated rows stay.
    QTest::newRow("both unreadable")
        << "x"
        << "31/31/2024" << QStringList{} << QStringList{} << "" << 255.0;
    QTest::newRow("start after end") << "2024-05-01"
                                     << "2024-01-01" << QStringList{} << QStringList{} << "" << 0.0;
    // A brings 1 + 8 + 64 and C brings 4 + 32, together 109.
    QTest::newRow("or within a list")
        << ""
        << "" << QStringList{"A", "C"} << QStringList{} << "" << 109.0;
    QTest::newRow("and across lists")
        << ""
        << "" << QStringList{"A", "C"} << QStringList{"y"} << "" << 44.0;
    QTest::newRow("product") << ""
                             << "" << QStringList{} << QStringList{} << "p" << 85.0;
    // B holds 2, 16 and 128. The last is dated 29 February and falls before the start, so 18
    // remains; the empty end leaves the period open upwards.
    QTest::newRow("period and category") << "2024-03-01"
                                         << "" << QStringList{"B"} << QStringList{} << "" << 18.0;
    // The row with 64 matches both lists and the product but has no date, so the period removes it
    // and 1 + 16 remains.
    QTest::newRow("all four") << "2024-03-01"
                              << "2024-12-31" << QStringList{"A", "B"} << QStringList{"x"} << "p"
                              << 17.0;
  }
  void selections() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, cats);
    QFETCH(QStringList, cats2);
    QFETCH(QString, product);
    QFETCH(double, sum);
    const DashboardSession session(snapshot(), kRoles, {});
    FilterSelection s;
    s.date_from = from.toStdString();
    s.date_to = to.toStdString();
    for (const QString& c : cats) s.categories.push_back(c.toStdString());
    for (const QString& c : cats2) s.categories2.push_back(c.toStdString());
    s.product = product_choice(*session.filter_panel().products, product.toStdString());
    // Both start empty, so the rows summed below can only have been written by the action itself.
    Table working;
    std::optional<SidePanelKey> key;
    const auto result = session.apply_filters(s, working, key);
    QCOMPARE(sales_sum(working), sum);
    QVERIFY(result.pages.has_value());
    QVERIFY(result.output_lines.empty());
    // The date column stays converted; the snapshot keeps its texts.
    QVERIFY(working.column("Дата").type() == ColumnType::DateTime);
    QVERIFY(session.snapshot().column("Дата").type() == ColumnType::Text);
    QVERIFY(result.side_panel.has_value());
  }
  void regrouped_statistics() {
    Table working = snapshot();
    const StatisticsTables stats = regroup_statistics(working, kRoles);
    QCOMPARE(stats.total_sales, 255.0);
    QVERIFY(!stats.has_profit);
    QCOMPARE(stats.cat_stats.name_texts(),
             (std::vector<std::string>{"Кат", "Суммарные_Продажи", "Средние_Продажи",
                                       "Количество_транзакций"}));
    // Row 0 is A with 1 + 8 + 64 over three rows. The undated 64 counts, since regrouping applies
    // no period.
    QCOMPARE(stats.cat_stats.column("Суммарные_Продажи").number_at(0), 73.0);  // A
    QCOMPARE(stats.cat_stats.column("Средние_Продажи").number_at(0), 73.0 / 3);
    QCOMPARE(stats.prod_stats.row_count(), size_t{2});
    QVERIFY(regroup_statistics(working, {"Дата", "", "", ""}).cat_stats.empty());
  }
  void list_entries_by_character_code() {
    Table t;
    t.set_column("Кат", texts({"Банан", "alpha", std::nullopt, "Zeta", "alpha"}));
    t.set_column("Номер", Column::int64s({10, 9, 100, 9, 2}));
    // Upper-case Latin sorts before lower-case, and both before Cyrillic. The missing value gives
    // no entry, the repeated "alpha" just one.
    QCOMPARE(filter_entries(t, "Кат").texts, (std::vector<std::string>{"Zeta", "alpha", "Банан"}));
    // Numbers by value, matched back as numbers.
    const FilterEntries numbers_list = filter_entries(t, "Номер");
    // Sorted as texts, the order would be 10, 100, 2, 9.
    QCOMPARE(numbers_list.texts, (std::vector<std::string>{"2", "9", "10", "100"}));
    // The entry "9" leads back to a numeric cell that matches both rows holding 9, and the double
    // 100.0 matches the integer 100.
    QCOMPARE(rows_matching_any(t.column("Номер"), {*numbers_list.value_of("9"), Cell{100.0}}),
             (std::vector<uint8_t>{0, 1, 1, 1, 0}));
  }
  void panel_without_roles() {
    const FilterPanelModel panel = filter_panel_model(snapshot(), {}, {false, true});
    QVERIFY(!panel.period && !panel.categories && !panel.categories2 && !panel.products);
    const FilterPanelModel full = filter_panel_model(snapshot(), kRoles, {false, true});
    QVERIFY(full.period && !full.calendar_pickers);
    QCOMPARE(full.category_label, std::string("Кат:"));
    QCOMPARE(full.products->texts, (std::vector<std::string>{"p", "q"}));
  }
  void failure_is_one_line() {
    Table t = snapshot();
    // The statistics need the sales column under its usual name. Without it the grouping fails,
    // and the failure comes back as a text beside the working rows, not as an exception.
    t.rename_column(*t.index_of("Продажи"), std::string("Выручка"));
    const FilteredWorkingTable f = filter_working_table(t, kRoles, {});
    QVERIFY(!f.stats.has_value());
    QVERIFY(f.failure_line->starts_with("Ошибка при фильтрации: "));
    QCOMPARE(f.working.row_count(), t.row_count());
  }
  void reset_effects_in_order() {
    using E = ResetEffect;
    // The order matters: inputs are cleared before the snapshot returns, and statistics are
    // regrouped before the pages are rebuilt.
    QCOMPARE(reset_effects(kRoles),
             (std::vector<E>{E::ClearPeriodTexts, E::SetProductToAll, E::ClearCategorySelection,
                             E::ClearCategory2Selection, E::RestoreSnapshot, E::RegroupStatistics,
                             E::RebuildPages}));
    // The two category steps drop out without their roles, while SetProductToAll stays even though
    // no product role is chosen.
    QCOMPARE(reset_effects({"Дата", "", "", ""}),
             (std::vector<E>{E::ClearPeriodTexts, E::SetProductToAll, E::RestoreSnapshot,
                             E::RegroupStatistics, E::RebuildPages}));
  }
  void reset_with_product_role() {
    const DashboardSession session(snapshot(), kRoles, {});
    FilterSelection s;
    s.date_from = "2024-03-15";
    s.categories = {Cell{std::string("A")}};
    s.product = Cell{std::string("q")};
    Table working;
    std::optional<SidePanelKey> key;
    const auto reset = session.reset(s, working, key);
    QVERIFY(s.date_from.empty() && !s.product && s.categories.empty());
    // The product write ran the filter action with the category still selected.
    QVERIFY(reset.product_write.has_value());
    // That is 1 + 8. Had the start date or the product "q" still been in force, only 8 would be
    // left, so both were cleared before the filter action ran.
    QCOMPARE(reset.product_write->side_panel->figures.revenue_now, 9.0);  // A, dated rows
    // The pages show the whole snapshot, unconverted: no dynamics page.
    QCOMPARE(sales_sum(working), 255.0);
    QVERIFY(working.column("Дата").type() == ColumnType::Text);
    QVERIFY(reset.pages.find("Динамика") == nullptr);
    QVERIFY(reset.product_write->pages->find("Динамика") != nullptr);
  }
  void reset_without_product_role() {
    const DashboardRoles roles{"Дата", "", "Кат2", ""};
    const DashboardSession session(snapshot(), roles, {});
    FilterSelection s;
    s.categories2 = {Cell{std::string("x")}};
    Table working;
    std::optional<SidePanelKey> key;
    const auto reset = session.reset(s, working, key);
    // With no product role there is no product write, so the filter action it would set off does
    // not run.
    QVERIFY(!reset.product_write.has_value());
    QVERIFY(!key.has_value());  // the side panel is left as it was
    QVERIFY(s.categories2.empty());
    QCOMPARE(sales_sum(working), 255.0);
  }
  void repeated_actions_match_fresh_sessions() {
    // One session runs the actions in turn (and reuses what it can); each is compared with
    // a session that has seen nothing before.
    const DashboardSession reused(snapshot(), kRoles, {});
    FilterSelection all;
    FilterSelection narrow;
    narrow.categories = {Cell{std::string("A")}};
    FilterSelection period;
    period.date_from = "2024-03-15";
    // Going back to the full selection after each narrower one shows whether anything kept from
    // the narrower result leaks into it. The closing pair repeats the same selection.
    for (const FilterSelection* s : {&all, &narrow, &all, &period, &all, &all}) {
      Table working, fresh_working;
      std::optional<SidePanelKey> key, fresh_key;
      const auto got = reused.apply_filters(*s, working, key);
      // The fresh session is a temporary that ends with this statement, so the result must own
      // what is compared below.
      const auto want =
          DashboardSession(snapshot(), kRoles, {}).apply_filters(*s, fresh_working, fresh_key);
      QCOMPARE(sales_sum(working), sales_sum(fresh_working));
      QCOMPARE(shown(*got.pages), shown(*want.pages));
      QCOMPARE(shown(*got.side_panel), shown(*want.side_panel));
      QVERIFY(key == fresh_key);
      QCOMPARE(got.stats->prod_stats.row_count(), want.stats->prod_stats.row_count());
    }
    // Narrowed, then reset: the whole snapshot as a fresh reset shows it.
    FilterSelection s = narrow, fresh_s = narrow;
    Table working, fresh_working;
    std::optional<SidePanelKey> key, fresh_key;
    reused.apply_filters(narrow, working, key);
    // Reset clears the selection it is given, so it gets a copy and narrow keeps its category.
    const auto got = reused.reset(s, working, key);
    const auto want =
        DashboardSession(snapshot(), kRoles, {}).reset(fresh_s, fresh_working, fresh_key);
    QCOMPARE(shown(got.pages), shown(want.pages));
    QCOMPARE(shown(*got.product_write->pages), shown(*want.product_write->pages));
  }
  void changed_columns_are_not_reused() {
    DashboardCache cache;
    const Table first = snapshot();
    const StatisticsTables before = regroup_statistics(first, kRoles, &cache);
    QCOMPARE(before.total_sales, 255.0);
    // Another table with a changed sales column, as a new run would bring.
    Table second = first;
    // The first row goes from 1 to 1000, so the total becomes 255 - 1 + 1000 = 1254. Reuse by
    // column name alone would still answer 255.
    second.mutable_column("Продажи").set_cell(0, Cell{1000.0});
    QCOMPARE(regroup_statistics(second, kRoles, &cache).total_sales, 1254.0);
    // The cache has already served a product grouping, yet roles without a product must still give
    // an empty product table.
    QCOMPARE(regroup_statistics(first, {"Дата", "Кат", "", ""}, &cache).prod_stats.row_count(),
             size_t{0});
    std::optional<SidePanelKey> key;
    const auto panel = refresh_side_panel(&first, kRoles, key, &cache);
    // The key now comes from the first table's panel. Roles and dates are unchanged, so the
    // changed sales alone must make this call build a new model.
    const auto changed = refresh_side_panel(&second, kRoles, key, &cache);
    QVERIFY(panel && changed);
    QVERIFY(shown(*panel) != shown(*changed));
  }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output is included below, after the class;
// without it the meta-object code would be missing at link time.
TRELMOR_QTEST(DashboardFiltersTest);
#include "dashboard_filters_test.moc"
