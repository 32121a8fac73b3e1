// A category's colour means the same thing everywhere: on the pie and on the treemap, and
// before and after any filter.
#include <QTest>
#include <map>
#include <set>

#include "desktop/dashboard/model/category_colours.h"
#include "desktop/dashboard/model/dashboard_session.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

const DashboardRoles kRoles{"Дата", "Кат", "", ""};

// Four categories; "Бакалея" comes first in the list and is the one a filter takes away.
Table snapshot() {
  Table t;
  t.set_column("Дата",
               dates({"2024-01-05", "2024-02-05", "2024-03-05", "2024-04-05", "2024-05-05"}));
  t.set_column("Кат", texts({"Бакалея", "Напитки", "Выпечка", "Снеки", "Напитки"}));
  t.set_column("Продажи", numbers({40, 10, 30, 20, 5}));
  return t;
}

// Category -> colour of the overview's wedges (area 0) or rectangles (area 1).
std::map<std::string, std::string> colours_on(const DashboardPages& pages, size_t area) {
  const Series& s = pages.find("Обзор")->figure.areas.at(area).series.at(0);
  std::map<std::string, std::string> out;
  const std::vector<std::string>& names = s.kind == SeriesKind::Treemap ? s.value_texts : s.labels;
  for (size_t i = 0; i < names.size(); ++i) out[names[i]] = s.item_colours.at(i);
  return out;
}

}  // namespace

class CategoryColoursTest : public QObject {
  Q_OBJECT
 private slots:
  void colour_by_place_in_the_run_order() {
    const CategoryColours colours({"a", "b", "c"});
    // Set3 at three evenly spaced positions: first, middle, last.
    QCOMPARE(colours.of("a"), std::string("#8dd3c7"));
    QCOMPARE(colours.of("b"), std::string("#b3de69"));
    QCOMPARE(colours.of("c"), std::string("#ffed6f"));
    QCOMPARE(colours.of("not in the run"), std::string("#cccccc"));
  }
  void same_colour_on_pie_and_treemap_before_and_after_a_filter() {
    Table working = snapshot();
    const DashboardSession session(working, kRoles, {true, true});
    std::optional<SidePanelKey> key;
    const FilterSelection all;
    const auto whole = session.apply_filters(all, working, key);
    const auto pie = colours_on(*whole.pages, 0);
    const auto treemap = colours_on(*whole.pages, 1);
    QCOMPARE(pie.size(), size_t{4});
    QCOMPARE(treemap, pie);
    // Four distinct colours for four categories.
    std::set<std::string> distinct;
    for (const auto& [name, colour] : pie) distinct.insert(colour);
    QCOMPARE(distinct.size(), size_t{4});

    // Without "Бакалея" every other category keeps its colour on both charts.
    FilterSelection narrowed;
    narrowed.categories = {Cell{std::string("Напитки")}, Cell{std::string("Выпечка")},
                           Cell{std::string("Снеки")}};
    const auto after = session.apply_filters(narrowed, working, key);
    for (size_t area : {0, 1}) {
      const auto now = colours_on(*after.pages, area);
      QCOMPARE(now.size(), size_t{3});
      for (const auto& [name, colour] : now) QCOMPARE(colour, pie.at(name));
    }
    // A period that leaves two categories: the same again.
    FilterSelection period;
    period.date_from = "2024-03-01";
    period.date_to = "2024-04-30";
    const auto later = session.apply_filters(period, working, key);
    for (size_t area : {0, 1})
      for (const auto& [name, colour] : colours_on(*later.pages, area))
        QCOMPARE(colour, pie.at(name));
  }
};

TRELMOR_QTEST(CategoryColoursTest);
#include "category_colours_test.moc"
