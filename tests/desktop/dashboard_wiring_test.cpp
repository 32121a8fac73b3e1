// The dashboard in the window: what a run leaves on the dashboard tab and the side panel, the
// filter action and the reset through the panel's widgets, and the filters after a new load.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QWheelEvent>

#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "desktop/workbench/workbench_session.h"
#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

QStringList page_captions(const QWidget& window) {
  const auto* pages = control<QTabWidget>(window, "dashboard_nb");
  QStringList captions;
  for (int i = 0; i < pages->count(); ++i) captions << pages->tabText(i);
  return captions;
}

// The label texts of the side panel, top to bottom as they were added; the line shown before
// the first panel is not one of them.
QStringList side_panel_texts(const QWidget& window) {
  QStringList texts;
  for (const QLabel* label : control<QFrame>(window, "dashboard_side")->findChildren<QLabel*>())
    if (label->objectName() != "side_panel_placeholder") texts << label->text();
  return texts;
}

// The bar heights drawn on the page with this caption.
QList<qreal> page_bars(const QWidget& window, const QString& caption) {
  const auto* pages = control<QTabWidget>(window, "dashboard_nb");
  for (int i = 0; i < pages->count(); ++i) {
    if (pages->tabText(i) != caption) continue;
    for (const QChartView* view : pages->widget(i)->findChildren<QChartView*>())
      for (QAbstractSeries* series : view->chart()->series())
        if (auto* bars = qobject_cast<QBarSeries*>(series)) {
          QList<qreal> heights;
          for (int j = 0; j < bars->barSets().front()->count(); ++j)
            heights << bars->barSets().front()->at(j);
          return heights;
        }
  }
  return {};
}

// Sum mode with "Сумма", the given roles chosen (empty: not chosen), trends and forecast on.
void run_with_roles(AppFixture& f, const QString& date, const QString& product) {
  AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
  AppFixture::choose(f.find<QComboBox>("combo_cat2"), "Регион");
  AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
  if (!date.isEmpty()) AppFixture::choose(f.find<QComboBox>("combo_date"), date);
  if (!product.isEmpty()) AppFixture::choose(f.find<QComboBox>("combo_label"), product);
  QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
}

// A user's click on the entry that reads `text`; selects it alone.
void click_entry(QListView* list, const QString& text) {
  const QModelIndexList found =
      list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
  if (found.isEmpty()) qFatal("no entry %s", qPrintable(text));
  list->scrollTo(found.front());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.front()).center());
}

QPushButton* reset_button(const QWidget& window) {
  for (QPushButton* button : control<dashboard::view::FilterPanelView>(window, "filter_panel")
                                 ->findChildren<QPushButton*>())
    if (button->text() == "❌ Сброс") return button;
  qFatal("no reset button");
  return nullptr;
}

// One step of a filter sequence: the panel's values when the action runs, or the reset.
struct FilterStep {
  QString from;
  QStringList categories;
  QString product;  // "" leaves "Все"
  bool reset = false;
};

// Sets the panel's values without a filter action, then a Return in the period entry runs one,
// as it would for a user.
void filter_in_window(AppFixture& f, const FilterStep& step) {
  auto* panel = f.find<dashboard::view::FilterPanelView>("filter_panel");
  {
    const QSignalBlocker quiet(panel);
    auto* list = f.find<QListView>("category_listbox");
    list->clearSelection();
    for (const QString& category : step.categories) {
      const QModelIndexList found = list->model()->match(
          list->model()->index(0, 0), Qt::DisplayRole, category, 1, Qt::MatchExactly);
      list->selectionModel()->select(found.front(), QItemSelectionModel::Select);
    }
    auto* products = f.find<QComboBox>("filter_product");
    products->setCurrentIndex(step.product.isEmpty() ? 0 : products->findText(step.product));
  }
  auto* from = f.find<QLineEdit>("filter_date_from");
  from->setText(step.from);
  QTest::keyClick(from, Qt::Key_Return);
}

dashboard::FilterSelection batch_selection(const workbench::WorkbenchSession& batch,
                                           const FilterStep& step) {
  dashboard::FilterSelection s;
  s.date_from = step.from.toStdString();
  for (const QString& category : step.categories) s.categories.push_back(category.toStdString());
  s.product = dashboard::product_choice(*batch.dashboard()->filter_panel().products,
                                        step.product.toStdString());
  return s;
}

double sales_total(const Table& table) {
  double total = 0;
  for (size_t i = 0; i < table.row_count(); ++i) total += table.column("Продажи").number_at(i);
  return total;
}

}  // namespace

class DashboardWiring : public QObject {
  Q_OBJECT

 private slots:
  void a_run_fills_the_tab_and_the_side_panel_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<bool>("side_panel");
    QTest::newRow("every role") << "Дата"
                                << "Товар"
                                << QStringList{"Обзор", "Категории", "Анализ: Регион", "Продукты",
                                               "Динамика"}
                                << true;
    QTest::newRow("no date, no product")
        << ""
        << "" << QStringList{"Обзор", "Категории", "Анализ: Регион"} << false;
  }

  void a_run_fills_the_tab_and_the_side_panel() {
    QFETCH(QString, date);
    QFETCH(QString, product);
    QFETCH(QStringList, pages);
    QFETCH(bool, side_panel);
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, date, product);

    QVERIFY(f.find<QTabWidget>("dashboard_nb") != nullptr);
    QCOMPARE(f.find<QTabWidget>("dashboard_nb")->parentWidget()->parentWidget(),
             f.find<QWidget>("frame_dashboard"));
    QCOMPARE(page_captions(f.window), pages);
    QCOMPARE(f.find<QTabWidget>("dashboard_nb")->currentIndex(), 0);
    QCOMPARE(f.find<dashboard::view::FilterPanelView>("filter_panel")->title(),
             QString("Панель фильтров"));
    QCOMPARE(f.find<QListView>("category_listbox")->model()->rowCount(), 2);  // Еда, Напитки
    QCOMPARE(f.find<QListView>("cat2_listbox")->model()->rowCount(), 2);      // Север, Юг
    QCOMPARE(f.window.findChild<QComboBox*>("filter_product") != nullptr, !product.isEmpty());
    QCOMPARE(page_bars(f.window, "Категории"), (QList<qreal>{110, 100}));
    QCOMPARE(f.snapshot()->row_count(), size_t{6});

    const QStringList side = side_panel_texts(f.window);
    QCOMPARE(f.session().side_panel_key().has_value(), side_panel);
    if (side_panel) {
      // Every row lies in the last twelve months; nothing before them to compare with.
      QCOMPARE(side.mid(0, 3),
               (QStringList{"Выручка (12 мес)", "210", "нет данных за предыдущие 12 мес"}));
    } else {
      QVERIFY(side.isEmpty());
      // Without a date the panel keeps saying what a run with one would show.
      QVERIFY(f.find<QLabel>("side_panel_placeholder")->isVisibleTo(&f.window));
    }
  }

  // Before the first run both places say what will appear there; the first run replaces them.
  void before_the_first_run_each_place_says_what_comes() {
    AppFixture f;
    const auto* tab_line = f.find<QLabel>("dashboard_placeholder");
    const auto* side_line = f.find<QLabel>("side_panel_placeholder");
    QVERIFY(!tab_line->isHidden() && !tab_line->text().isEmpty());
    QVERIFY(side_line->isVisibleTo(&f.window) && !side_line->text().isEmpty());
    QVERIFY(f.window.findChild<QWidget*>("filter_panel") == nullptr);

    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");
    QVERIFY(f.window.findChild<QLabel*>("dashboard_placeholder") == nullptr);
    QVERIFY(f.find<QTabWidget>("dashboard_nb")->count() > 0);
    QVERIFY(!side_panel_texts(f.window).isEmpty());
  }

  // The filter panel counts the rows the filters leave after the run, a filter and the reset.
  void the_rows_shown_line_follows_every_action() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");
    const auto* line = f.find<QLabel>("rows_shown");
    QCOMPARE(line->text(), QString("Показано 6 из 6 строк"));
    click_entry(f.find<QListView>("category_listbox"), "Еда");
    QCOMPARE(line->text(), QString("Показано 3 из 6 строк"));
    QTest::mouseClick(reset_button(f.window), Qt::LeftButton);
    QCOMPARE(line->text(), QString("Показано 6 из 6 строк"));
  }

  // "Сохранить как PNG…" of a chart asks for a path with the title as name and writes a PNG;
  // a path that cannot be written ends in an error box.
  void a_chart_image_is_saved_where_the_user_says() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");
    auto* view = f.window.findChild<dashboard::view::DashboardView*>();
    QVERIFY(view != nullptr);
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);

    const QString path = f.folder.filePath("chart.png");
    f.dialogs.save_answers << path;
    emit view->save_image_requested(image, "Top / Bottom 5");
    QCOMPARE(f.dialogs.save_suggestion, QString("Top _ Bottom 5.png"));
    QCOMPARE(f.dialogs.save_suffix, QString("png"));
    QImage saved(path);
    QCOMPARE(saved.size(), image.size());
    QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::red));

    f.dialogs.save_answers << f.folder.filePath("missing/folder/chart.png");
    emit view->save_image_requested(image, "Обзор");
    QCOMPARE(f.dialogs.boxes.back().kind, QString("error"));
    QVERIFY(f.dialogs.boxes.back().text.contains("missing/folder/chart.png"));
  }

  // A wheel step over the product box without focus keeps the product chosen.
  void the_wheel_leaves_an_unfocused_product_box_alone() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");
    auto* products = f.find<QComboBox>("filter_product");
    QVERIFY(!products->hasFocus());
    const QString before = products->currentText();
    const QPointF inside(products->width() / 2.0, products->height() / 2.0);
    QWheelEvent step(inside, products->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(products, &step);
    QCOMPARE(products->currentText(), before);
    QCOMPARE(f.session().working_table()->row_count(), size_t{6});
  }

  void the_run_logs_the_dashboard_line_once_at_its_end() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");
    const QStringList lines = f.log_lines();
    QCOMPARE(lines.count("Дашборд успешно построен! 📊"), 1);
    QCOMPARE(lines.last(), QString("Дашборд успешно построен! 📊"));
    QCOMPARE(lines.at(lines.size() - 2),
             QString("✅ Анализ завершён! Все данные готовы для экспорта."));
    QCOMPARE(lines.first(), QString("🚀 Запуск расширенного анализа..."));
  }

  void a_filter_narrows_the_working_table_pages_and_side_panel() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");

    click_entry(f.find<QListView>("category_listbox"), "Еда");
    QCOMPARE(f.session().working_table()->row_count(), size_t{3});
    QCOMPARE(f.snapshot()->row_count(), size_t{6});
    QCOMPARE(page_bars(f.window, "Категории"), (QList<qreal>{110}));
    QCOMPARE(side_panel_texts(f.window).mid(0, 3),
             (QStringList{"Выручка (12 мес)", "110", "нет данных за предыдущие 12 мес"}));

    // A typed period is applied with Return, together with the selected category.
    QTest::keyClicks(f.find<QLineEdit>("filter_date_from"), "2024-03-01");
    QTest::keyClick(f.find<QLineEdit>("filter_date_from"), Qt::Key_Return);
    QCOMPARE(f.session().working_table()->row_count(), size_t{1});  // Еда on 28 March
    QCOMPARE(page_bars(f.window, "Категории"), (QList<qreal>{30}));

    // A period after every row leaves one page with the notice, and a side panel without data.
    f.find<QLineEdit>("filter_date_from")->setText("2025-01-01");
    QTest::keyClick(f.find<QLineEdit>("filter_date_from"), Qt::Key_Return);
    QCOMPARE(f.session().working_table()->row_count(), size_t{0});
    QCOMPARE(page_captions(f.window), QStringList{"Обзор"});
    QCOMPARE(
        side_panel_texts(f.window).mid(0, 3),
        (QStringList{"Выручка (12 мес)", "Нет данных", "Нет данных: не осталось ни одной строки"}));

    // The next run analyses the filtered rows and snapshots them.
    f.find<QLineEdit>("filter_date_from")->clear();
    QTest::keyClick(f.find<QLineEdit>("filter_date_from"), Qt::Key_Return);
    QCOMPARE(f.session().working_table()->row_count(), size_t{3});
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    QCOMPARE(f.snapshot()->row_count(), size_t{3});
    QCOMPARE(f.find<QListView>("category_listbox")->model()->rowCount(), 1);
  }

  void reset_restores_the_snapshot_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("side_revenue");
    // With a product role the reset's product write runs a filter action while the category
    // is still selected (110); without one the last filter action built the panel for Еда up
    // to 28 February (80). Either way the reset ends with the panel over all rows, as the
    // pages show them.
    QTest::newRow("product role") << "Товар"
                                  << "210";
    QTest::newRow("no product role") << ""
                                     << "210";
  }

  void reset_restores_the_snapshot() {
    QFETCH(QString, product);
    QFETCH(QString, side_revenue);
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", product);
    click_entry(f.find<QListView>("category_listbox"), "Еда");
    f.find<QLineEdit>("filter_date_to")->setText("2024-02-28");
    QTest::keyClick(f.find<QLineEdit>("filter_date_to"), Qt::Key_Return);
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
    auto* products = f.window.findChild<QComboBox*>("filter_product");  // absent without role
    if (products) {
      products->setCurrentIndex(products->findText("Сыр"));
      QCOMPARE(products->currentText(), QString("Сыр"));
    }

    QTest::mouseClick(reset_button(f.window), Qt::LeftButton);
    QCOMPARE(f.session().working_table()->row_count(), size_t{6});
    QVERIFY(f.find<QLineEdit>("filter_date_to")->text().isEmpty());
    QVERIFY(f.find<QListView>("category_listbox")->selectionModel()->selectedIndexes().isEmpty());
    if (products) QCOMPARE(products->currentText(), QString("Все"));
    QCOMPARE(page_bars(f.window, "Категории"), (QList<qreal>{110, 100}));
    QCOMPARE(page_captions(f.window).last(), QString("Динамика"));
    QCOMPARE(side_panel_texts(f.window).at(1), side_revenue);
  }

  void filters_are_off_after_a_load_until_the_next_run() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "Товар");
    QVERIFY(f.find<dashboard::view::FilterPanelView>("filter_panel")->isEnabled());

    const QByteArray other =
        "Дата,Категория,Регион,Товар,Сумма\n"
        "2024-05-01,Техника,Запад,Лампа,500\n"
        "2024-05-02,Техника,Запад,Лампа,700\n";
    f.load(f.write_file("other.csv", other));
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("other.csv | 2 строк"));
    QVERIFY(!f.find<dashboard::view::FilterPanelView>("filter_panel")->isEnabled());
    QVERIFY(!reset_button(f.window)->isEnabled());
    QVERIFY(!f.find<dashboard::view::FilterPanelView>("filter_panel")->toolTip().isEmpty());
    // Neither a filter action nor a reset brings the old rows back under the new name.
    f.invoke("apply_filters");
    f.invoke("reset_filters");
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
    QCOMPARE(f.session().working_table()->column("Сумма").number_at(0), 500.0);
    // The last run's pages stay on show.
    QCOMPARE(page_bars(f.window, "Категории"), (QList<qreal>{110, 100}));

    // The next run rebuilds the dashboard for the new table, with the filters on again.
    AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
    AppFixture::choose(f.find<QComboBox>("combo_date"), "Дата");
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    QVERIFY(f.find<dashboard::view::FilterPanelView>("filter_panel")->isEnabled());
    QVERIFY(f.find<dashboard::view::FilterPanelView>("filter_panel")->toolTip().isEmpty());
    click_entry(f.find<QListView>("category_listbox"), "Техника");
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
    QCOMPARE(page_bars(f.window, "Категории"), (QList<qreal>{1200}));
  }

  void the_facilities_reach_the_dashboard_data() {
    QTest::addColumn<bool>("available");
    QTest::newRow("calendar picker and treemap") << true;
    QTest::newRow("neither") << false;
  }

  void the_facilities_reach_the_dashboard() {
    QFETCH(bool, available);
    AppFixture f(dashboard::Facilities{available, available});
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "");
    QStringList panel_texts;
    for (const QLabel* label :
         f.find<dashboard::view::FilterPanelView>("filter_panel")->findChildren<QLabel*>())
      panel_texts << label->text();
    QCOMPARE(panel_texts.contains("(yyyy-mm-dd)"), !available);
    QStringList overview_texts;
    for (const QLabel* label :
         f.find<QTabWidget>("dashboard_nb")->widget(0)->findChildren<QLabel*>())
      overview_texts << label->text();
    QCOMPARE(overview_texts.contains("Treemap недоступен"), !available);
    // Plain entries still filter on Return.
    QTest::keyClicks(f.find<QLineEdit>("filter_date_to"), "2024-01-31");
    QTest::keyClick(f.find<QLineEdit>("filter_date_to"), Qt::Key_Return);
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
  }

  // One filter sequence through the window's panel and through a session driven as the batch
  // runner drives it: after every step the same working table and side panel.
  void the_window_and_the_batch_session_filter_alike() {
    AppFixture f;
    const QString path = f.write_file("sales.csv", kSmallSales);
    f.load(path);
    run_with_roles(f, "Дата", "Товар");
    workbench::WorkbenchSession batch;
    batch.load(path.toStdString());
    const analysis::RunResult run =
        batch.run(f.find<SettingsTab>("frame_main")->request(), [](const std::string&) {});
    const auto& outcome = std::get<analysis::AnalysisOutcome>(run);
    batch.build_dashboard(outcome.roles);
    batch.dashboard_pages(outcome.statistics);
    batch.refresh_side_panel();

    const std::vector<FilterStep> steps = {
        {"", {"Еда"}, ""},  {"2024-02-01", {"Еда"}, ""},     {"2024-02-01", {}, "Хлеб"},
        {"", {}, "", true}, {"", {"Напитки", "Еда"}, "Чай"}, {"2024-03-01", {}, ""},
        {"", {}, "", true},
    };
    dashboard::FilterSelection last;
    for (size_t i = 0; i < steps.size(); ++i) {
      const FilterStep& step = steps[i];
      if (step.reset) {
        QTest::mouseClick(reset_button(f.window), Qt::LeftButton);
        QVERIFY(batch.reset_filters(last).has_value());
      } else {
        filter_in_window(f, step);
        last = batch_selection(batch, step);
        QVERIFY(batch.apply_filters(last).has_value());
      }
      const Table& shown = *f.session().working_table();
      const Table& batch_table = *batch.working_table();
      QVERIFY2(shown.row_count() == batch_table.row_count(), qPrintable(QString::number(i)));
      QCOMPARE(sales_total(shown), sales_total(batch_table));
      QVERIFY2(f.session().side_panel_key() == batch.side_panel_key(),
               qPrintable(QString::number(i)));
    }
  }

  void a_failed_load_leaves_the_filters_on() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    run_with_roles(f, "Дата", "");
    f.load(f.folder.filePath("missing.csv"));
    QVERIFY(f.find<dashboard::view::FilterPanelView>("filter_panel")->isEnabled());
    click_entry(f.find<QListView>("category_listbox"), "Напитки");
    QCOMPARE(f.session().working_table()->row_count(), size_t{3});
  }
};

TRELMOR_QTEST(DashboardWiring);
#include "dashboard_wiring_test.moc"
