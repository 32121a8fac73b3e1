// The drawn dashboard: the widgets follow the models and the filter panel's wiring, and a
// screenshot of every page and of the side panel lands in the build folder for a look.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "desktop/analysis/analysis_run.h"
#include "desktop/dashboard/model/dashboard_session.h"
#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "desktop/dashboard/view/side_panel_view.h"
#include "tests/dashboard/table_builders.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::dashboard;
using namespace trelmor::dashboard_tests;

namespace {

// The order table both generators fill: date, the two categories, product, sales and cost.
Table orders_table(std::vector<int64_t> micros, const std::vector<std::optional<std::string>>& cat,
                   const std::vector<std::optional<std::string>>& region,
                   const std::vector<std::optional<std::string>>& product,
                   std::vector<double> sales, std::vector<double> cost) {
  // Entry i of each vector describes the same order, so the vectors must be equally long. The
  // numeric ones arrive by value and are moved into their columns; the texts are only read.
  Table t;
  t.set_column("Дата", Column::datetimes(std::move(micros)));
  t.set_column("Категория", texts(cat));
  t.set_column("Регион", texts(region));
  t.set_column("Товар", texts(product));
  t.set_column("Продажи", numbers(std::move(sales)));
  t.set_column("Себестоимость", numbers(std::move(cost)));
  return t;
}

// Two years of daily sales over 7 categories, 20 regions and 40 products, deterministic.
Table generated_sales(size_t rows) {
  const std::vector<std::string> categories = {
      "Напитки",       "Выпечка",        "Бакалея", "Молочные продукты",
      "Бытовая химия", "Овощи и фрукты", "Снеки"};
  std::vector<std::optional<std::string>> cat, region, product;
  std::vector<int64_t> micros;
  std::vector<double> sales, cost;
  uint64_t state = 12345;
  // A linear congruential step, wrapping modulo 2^64. Only the top 31 bits are returned, because
  // the low bits of such a generator repeat in short cycles that would show through the remainders
  // taken below.
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  const int64_t start = make_date(2023, 1, 1).micros;
  for (size_t i = 0; i < rows; ++i) {
    // The draws are part of the data: one more or one fewer call of next() shifts the values that
    // follow and changes the whole table after that point.
    const size_t c = next() % categories.size();
    cat.push_back(categories[c]);
    region.push_back("Регион " + std::to_string(1 + next() % 20));
    // The cut counts bytes. A Cyrillic letter takes two in UTF-8, so six bytes keep three letters,
    // as in "Нап"; an odd count would split a letter. Seven different prefixes with six numbers
    // each allow up to 42 products.
    product.push_back("Товар " + categories[c].substr(0, 6) + " " + std::to_string(next() % 6));
    // Day offsets run from 0 to 729, that is from 1 January 2023 to 30 December 2024, and the
    // second draw adds a time within the day.
    micros.push_back(start + static_cast<int64_t>(next() % 730) * kMicrosPerDay +
                     static_cast<int64_t>(next() % 86400) * kMicrosPerSecond);
    // The category index scales the spread: the first category reaches at most 200 + 4999 = 5199,
    // the seventh 200 + 4999 * 7 = 35193. Categories therefore differ visibly in the charts.
    const double amount = 200.0 + static_cast<double>(next() % 5000) * (1 + c);
    sales.push_back(amount);
    cost.push_back(amount * 0.7);
  }
  return orders_table(std::move(micros), cat, region, product, std::move(sales), std::move(cost));
}

// Four years of orders like a store's sales table: ten categories of very different
// weight, seventeen regions, three hundred products with long names.
Table store_sales(size_t rows) {
  const std::vector<std::string> categories = {
      "Мебель",    "Офисные товары", "Техника", "Канцелярия", "Бытовая химия",
      "Освещение", "Текстиль",       "Посуда",  "Книги",      "Подарочные наборы"};
  // One weight for each category, in the same order, adding up to 100. A new category needs its
  // own entry here, or the search below reads past the array.
  const double weights[] = {30, 22, 18, 10, 7, 5, 4, 2, 1.2, 0.8};
  std::vector<std::optional<std::string>> cat, region, product;
  std::vector<int64_t> micros;
  std::vector<double> sales, cost;
  uint64_t state = 777;
  const auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return state >> 33;
  };
  const int64_t start = make_date(2014, 1, 3).micros;
  for (size_t i = 0; i < rows; ++i) {
    // A draw from 0.0 to 99.9, to be placed on the scale of the weights.
    double pick = static_cast<double>(next() % 1000) / 10.0;
    // The loop takes weights off the draw until the rest fits. A draw of 55 goes to 25, then to 3,
    // which is below 18, so c ends at 2, "Техника". The bound on c makes the last category take
    // whatever rounding leaves over.
    size_t c = 0;
    while (c + 1 < categories.size() && pick >= weights[c]) pick -= weights[c++];
    cat.push_back(categories[c]);
    region.push_back("Регион " + std::to_string(1 + next() % 17));
    // Thirty model numbers under each of ten category names give up to 300 products. The long
    // ending tests how labels cope with little room.
    product.push_back(categories[c] + ": модель " + std::to_string(100 + next() % 30) +
                      " повышенной вместимости");
    // Offsets reach 1454 days, from 3 January 2014 to 27 December 2017. No time of day is added,
    // so these orders lie at midnight.
    const int64_t day = static_cast<int64_t>(next() % 1455);
    micros.push_back(start + day * kMicrosPerDay);
    // Sales grow over the years and peak towards the end of each year.
    const double season = 1 + 0.5 * static_cast<double>((day % 365) > 300);
    // The growth factor rises from 1 to about 1.97. On day 750 a base of 100 gives 150: the growth
    // is 1.5 and the season 1, as 750 % 365 is 20. Remainders of 301 to 364 multiply the amount by
    // 1.5.
    const double amount = (50.0 + static_cast<double>(next() % 900)) * season *
                          (1 + static_cast<double>(day) / 1500.0);
    sales.push_back(amount);
    cost.push_back(amount * 0.8);
  }
  return orders_table(std::move(micros), cat, region, product, std::move(sales), std::move(cost));
}

// Keeps the analysed table together with its outcome and the roles for the dashboard, as the pages
// need both the statistics and the rows.
struct RunDashboard {
  Table working;
  analysis::AnalysisOutcome outcome;
  DashboardRoles roles{"Дата", "Категория", "Регион", "Товар"};
};

// Runs the analysis on the generated table with default options and an empty message callback.
// Callers must check outcome.completed before they use the statistics.
RunDashboard run_on_generated_table() {
  RunDashboard r;
  r.working = generated_sales(3000);
  analysis::AnalysisRequest request;
  // Roles are given by position, and the order differs from DashboardRoles: here the date comes
  // fourth, there first. The names are plain strings, so a mix-up would compile.
  request.roles = {"Категория", "Регион", "Товар", "Дата", "Себестоимость", "Продажи", ""};
  // The run returns a variant. If it holds something other than an outcome, std::get throws and
  // the test fails here.
  r.outcome = std::get<analysis::AnalysisOutcome>(
      analysis::run_analysis(&r.working, request, [](const std::string&) {}));
  return r;
}

// mkpath also succeeds when the folder exists, so each call may repeat it. Its result is not
// looked at; a folder that could not be made shows up as a failed save in the caller.
QString screenshot_path(const QString& name) {
  QDir().mkpath(TRELMOR_SCREENSHOT_DIR);
  return QString(TRELMOR_SCREENSHOT_DIR) + "/" + name + ".png";
}

}  // namespace

// The tests build real widgets, so they need a running application object. They check counts,
// captions and signals; the pictures are only checked for having been saved.
class DashboardViewTest : public QObject {
  Q_OBJECT
 private slots:
  void pages_and_side_panel_screenshots() {
    RunDashboard r = run_on_generated_table();
    QVERIFY(r.outcome.completed);
    const DashboardSession session(r.working, r.roles, {});
    const StatisticsTables& stats = r.outcome.statistics;
    const DashboardPages pages = session.pages(stats, &r.working);

    view::DashboardView dashboard(session.filter_panel());
    dashboard.resize(1200, 900);
    dashboard.show();
    dashboard.show_pages(pages);
    QCOMPARE(dashboard.notebook()->count(), static_cast<int>(pages.pages.size()));
    // With all four roles chosen and a full table, the model has five pages. The notebook must
    // show as many tabs, in the same order.
    QCOMPARE(pages.pages.size(), size_t{5});
    for (int i = 0; i < dashboard.notebook()->count(); ++i) {
      QCOMPARE(dashboard.notebook()->tabText(i).toStdString(),
               pages.pages[static_cast<size_t>(i)].caption);
      dashboard.notebook()->setCurrentIndex(i);
      // The wait runs the event loop, so the newly chosen tab is laid out and painted before it is
      // grabbed.
      QTest::qWait(50);
      const QImage shot = dashboard.grab().toImage();
      QVERIFY(shot.save(screenshot_path(QString("page-%1").arg(i + 1))));
    }

    // Starts empty, so the first refresh has to give a model. The same key then goes into
    // apply_filters, whose different selection must give a new one.
    std::optional<SidePanelKey> key;
    const auto side = refresh_side_panel(&r.working, r.roles, key);
    QVERIFY(side.has_value());
    view::SidePanelView panel;
    panel.resize(520, 760);
    panel.show();
    panel.show_model(*side);
    QTest::qWait(50);
    QVERIFY(panel.grab().toImage().save(screenshot_path("side-panel")));

    // The filtered state: two categories and a period.
    FilterSelection selection;
    selection.date_from = "2024-01-01";
    selection.categories = {Cell{std::string("Напитки")}, Cell{std::string("Снеки")}};
    // A copy, because apply_filters writes the filtered rows into the table it is given.
    Table working = r.working;
    const auto filtered = session.apply_filters(selection, working, key);
    dashboard.show_pages(*filtered.pages);
    QTest::qWait(50);
    QVERIFY(dashboard.grab().toImage().save(screenshot_path("filtered-overview")));
    panel.show_model(*filtered.side_panel);
    QTest::qWait(50);
    QVERIFY(panel.grab().toImage().save(screenshot_path("filtered-side-panel")));
  }
  void screenshots_at_window_sizes() {
    RunDashboard r;
    r.working = store_sales(10000);
    analysis::AnalysisRequest request;
    request.roles = {"Категория", "Регион", "Товар", "Дата", "Себестоимость", "Продажи", ""};
    // The pages need the statistics only; the slow steps stay off.
    using analysis::AnalysisOption;
    // Each of these steps is on unless switched off, and ten thousand rows would make them costly
    // for a test that only needs pictures.
    for (AnalysisOption slow :
         {AnalysisOption::AbcXyzProducts, AnalysisOption::AbcXyzCategories,
          AnalysisOption::TimeTrends, AnalysisOption::Seasonality, AnalysisOption::Elasticity,
          AnalysisOption::Correlation, AnalysisOption::Forecast})
      request.options.set(slow, false);
    r.outcome = std::get<analysis::AnalysisOutcome>(
        analysis::run_analysis(&r.working, request, [](const std::string&) {}));
    QVERIFY(r.outcome.completed);
    const DashboardSession session(r.working, r.roles, {});
    const StatisticsTables& stats = r.outcome.statistics;
    const DashboardPages pages = session.pages(stats, &r.working);
    std::optional<SidePanelKey> key;
    const auto side = refresh_side_panel(&r.working, r.roles, key);
    QVERIFY(side.has_value());
    // The dashboard tab fills the window below the tab bar; the side panel is what the
    // settings column leaves of the width (at most 1300 pixels).
    for (const QSize window : {QSize(1000, 700), QSize(1366, 768), QSize(1920, 1080)}) {
      const QString size = QString("%1x%2").arg(window.width()).arg(window.height());
      // New views for each size, so no layout carries over from the previous window. The models
      // are built once and shared by the three sizes.
      view::DashboardView dashboard(session.filter_panel());
      dashboard.resize(window.width(), window.height() - 40);
      dashboard.show();
      dashboard.show_pages(pages);
      dashboard.filter_panel()->set_rows_shown({r.working.row_count(), r.working.row_count(), 0});
      for (int i = 0; i < dashboard.notebook()->count(); ++i) {
        dashboard.notebook()->setCurrentIndex(i);
        QTest::qWait(30);
        QVERIFY(dashboard.grab().toImage().save(
            screenshot_path(QString("%1-page-%2").arg(size).arg(i + 1))));
      }
      view::SidePanelView panel;
      // The three widths come to 430, 796 and 1300; the widest window would leave 1350 and is
      // capped.
      panel.resize(std::min(1300, window.width() - 570), window.height() - 40);
      panel.show();
      panel.show_model(*side);
      QTest::qWait(30);
      QVERIFY(panel.grab().toImage().save(screenshot_path(size + "-side-panel")));
    }
    // Neither view is given a model, so these pictures show the state before any analysis. The
    // sizes repeat those of the smallest window: 1000 by 660 and 430 by 660.
    view::DashboardView empty_dashboard;
    empty_dashboard.resize(1000, 660);
    empty_dashboard.show();
    view::SidePanelView empty_panel;
    empty_panel.resize(430, 660);
    empty_panel.show();
    QTest::qWait(30);
    QVERIFY(empty_dashboard.grab().toImage().save(screenshot_path("empty-dashboard")));
    QVERIFY(empty_panel.grab().toImage().save(screenshot_path("empty-side-panel")));
  }
  void hundred_thousand_products() {
    constexpr int kProducts = 100'000;
    std::vector<std::optional<std::string>> products;
    // Starting from a million keeps the numbers equally long, so sorting the names as texts keeps
    // them in counting order and a list position can be turned into a name.
    for (int i = 0; i < kProducts; ++i) products.push_back("P" + std::to_string(1'000'000 + i));
    Table t;
    t.set_column("Товар", texts(products));
    t.set_column("Продажи", numbers(std::vector<double>(kProducts, 1.0)));
    const DashboardSession session(t, {"", "", "", "Товар"}, {});
    view::DashboardView dashboard(session.filter_panel());
    QSignalSpy actions(&dashboard, &view::DashboardView::filter_requested);
    dashboard.show();
    QComboBox* box = dashboard.filter_panel()->product_box();
    // One entry more than there are products: "Все" comes first and shifts each product down by
    // one.
    QCOMPARE(box->count(), kProducts + 1);
    // A choice by the program is no user's choice; the box's activation is.
    box->setCurrentIndex(54321);
    // In Qt, setCurrentIndex does not emit activated, so a view that listens to activated stays
    // quiet when the program sets the choice.
    QCOMPARE(actions.count(), 0);
    // Emitting the signal by hand stands in for the user's click. It does not move the index,
    // which the call above has already set.
    emit box->activated(54321);
    QCOMPARE(actions.count(), 1);
    const FilterSelection s = dashboard.filter_panel()->selection();
    // Index 54321 less the one for "Все" is product 54320, counted from zero, hence P1054320.
    QCOMPARE(std::get<std::string>(*s.product), std::string("P1054320"));
    // Chosen in the opened drop-down: the last product reaches the filter values.
    box->showPopup();
    QVERIFY(box->view()->isVisible());
    // Row kProducts is the last one, since "Все" takes row 0.
    box->view()->setCurrentIndex(box->model()->index(kProducts, 0));
    // The key goes to the popup's list, not to the box, because the open popup handles Return and
    // passes the choice on.
    QTest::keyClick(box->view(), Qt::Key_Return);
    QCOMPARE(actions.count(), 2);
    QCOMPARE(std::get<std::string>(*dashboard.filter_panel()->selection().product),
             std::string("P1099999"));
    // No period and no lists without their roles.
    QVERIFY(dashboard.filter_panel()->date_from() == nullptr);
    // Only the product role is set, so the accessors of the absent filters return nullptr and
    // callers must check before use.
    QVERIFY(dashboard.filter_panel()->category_list() == nullptr);
  }
  void filter_panel_wiring() {
    RunDashboard r = run_on_generated_table();
    // With these flags the period is typed into plain entries instead of calendar pickers, and the
    // key presses below depend on that.
    const DashboardSession session(r.working, r.roles, {false, true});
    view::DashboardView dashboard(session.filter_panel());
    QSignalSpy actions(&dashboard, &view::DashboardView::filter_requested);
    dashboard.show();
    view::FilterPanelView* panel = dashboard.filter_panel();
    QCOMPARE(panel->category_list()->model()->rowCount(),
             static_cast<int>(session.filter_panel().categories->size()));
    // A user's selection fires; the entries map back to the list's values.
    QListView* list = panel->category_list();
    // Select without Clear adds to what is chosen already, so the second call leaves two rows
    // selected. Each change fires once, which makes two actions.
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
    QCOMPARE(actions.count(), 2);
    const FilterSelection s = panel->selection();
    QCOMPARE(s.categories.size(), size_t{2});
    // Rows 1 and 3 were chosen, so the second value must be entry 3 of the list, not entry 1.
    QCOMPARE(std::get<std::string>(s.categories[1]), session.filter_panel().categories->texts[3]);
    // Return in a plain period entry fires; typing alone does not.
    QTest::keyClicks(panel->date_from(), "2024-02-01");
    // Still the two from the list: a half-typed date must not start a filter run on each key.
    QCOMPARE(actions.count(), 2);
    QTest::keyClick(panel->date_from(), Qt::Key_Return);
    QCOMPARE(actions.count(), 3);
    QCOMPARE(panel->selection().date_from, std::string("2024-02-01"));
    // The reset's own clearing fires nothing.
    panel->clear_period();
    // These setters are the widget side of a reset. If they fired, clearing four filters would
    // start a filter run for each, on states that are only half cleared.
    panel->set_product_all();
    panel->clear_category_selection();
    panel->clear_category2_selection();
    QCOMPARE(actions.count(), 3);
    QVERIFY(panel->selection().categories.empty());
    QVERIFY(!panel->selection().product.has_value());
    QCOMPARE(panel->product_box()->itemText(0), QString("Все"));
  }
};

TRELMOR_QTEST(DashboardViewTest);
#include "dashboard_view_test.moc"
