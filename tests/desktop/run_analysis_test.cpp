// The analyse button: refusals, the log as the run writes it, and the button states.
#include <QCheckBox>
#include <QElapsedTimer>
#include <QRadioButton>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor::desktop;

namespace {

// Counts the repaints of a widget, and the log lines present at each repaint.
class PaintCounter : public QObject {
 public:
  // A scroll area such as QPlainTextEdit draws its text on its viewport, so the paint events
  // arrive there; a filter on the pane itself would miss them. Qt drops the filter when the
  // counter is destroyed, so the counter may go before the pane does.
  explicit PaintCounter(QPlainTextEdit* log) : log_(log) {
    log->viewport()->installEventFilter(this);
  }
  // Runs before the viewport handles the event, so the count is of the lines about to be drawn.
  // Returning false lets the event through; true would leave the pane unpainted.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) lines_at_paint << log_->blockCount();
    return false;
  }
  // One entry per repaint, repeats included. blockCount() is 1 for an empty log and counts the
  // empty block after a final line break, so three one-line messages give 4.
  QList<int> lines_at_paint;

 private:
  QPlainTextEdit* log_;
};

}  // namespace

// Each test builds its own AppFixture, so no table, choice or log line carries over from one to
// the next.
class RunAnalysis : public QObject {
  Q_OBJECT

 private slots:
  // QTest runs refusals() once per row, and QFETCH there matches these columns by name. An empty
  // param1 or param2 means that picker is not touched, which is how a row leaves a column
  // unchosen.
  void refusals_data() {
    QTest::addColumn<bool>("load");  // false: the header only
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("param1");
    QTest::addColumn<QString>("param2");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("sum without sales") << true << "sum"
                                       << ""
                                       << ""
                                       << "Ошибка"
                                       << "Выберите колонку с суммой продаж";
    QTest::newRow("calc without quantity") << true << "calc"
                                           << "Цена"
                                           << ""
                                           << "Ошибка"
                                           << "Выберите колонки Цены и Количества";
    QTest::newRow("calc without price") << true << "calc"
                                        << ""
                                        << "Количество"
                                        << "Ошибка"
                                        << "Выберите колонки Цены и Количества";
    // Runs that could only report zeros, which would otherwise end in "Анализ завершён!".
    QTest::newRow("text column as sales")
        << true << "sum"
        << "Товар"
        << ""
        << "Ошибка"
        << "В колонке 'Товар' нет ни одного числа: продажи по ней были бы нулевыми. Выберите "
           "колонку с числами.";
    // Both pickers are filled here, so the refusal comes from what the price column holds, not
    // from a missing choice.
    QTest::newRow("calc with a text price")
        << true << "calc"
        << "Регион"
        << "Количество"
        << "Ошибка"
        << "В колонке цены 'Регион' нет ни одного числа: продажи по ней были бы нулевыми. "
           "Выберите колонку с числами.";
    // The header still supplies the column names, so "Сумма" can be chosen and the run is refused
    // for the lack of rows alone.
    QTest::newRow("header without rows")
        << false << "sum"
        << "Сумма"
        << ""
        << "Нет данных"
        << "В рабочей таблице нет ни одной строки: анализировать нечего. Загрузите файл с "
           "данными.";
  }

  void refusals() {
    QFETCH(bool, load);
    QFETCH(QString, mode);
    QFETCH(QString, param1);
    QFETCH(QString, param2);
    QFETCH(QString, title);
    QFETCH(QString, text);
    AppFixture f;
    // Without the small table: its header alone.
    f.load(f.write_file("sales.csv",
                        load ? kSmallSales : kSmallSales.left(kSmallSales.indexOf('\n') + 1)));
    // Boxes shown by the load must not count towards the single box expected from the run.
    f.dialogs.boxes.clear();
    // The mode decides what param1 means: the sales column for "sum", the price for "calc".
    QTest::mouseClick(
        mode == "sum" ? f.find<QRadioButton>("radio_sum") : f.find<QRadioButton>("radio_calc"),
        Qt::LeftButton);
    if (!param1.isEmpty()) AppFixture::choose(f.find<QComboBox>("combo_param1"), param1);
    if (!param2.isEmpty()) AppFixture::choose(f.find<QComboBox>("combo_param2"), param2);
    // A refused run must leave the log as it was: this line has to survive, with nothing added
    // after it.
    f.window.log(QString("earlier line"));
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].kind, QString("warning"));
    QCOMPARE(f.dialogs.boxes[0].title, title);
    QCOMPARE(f.dialogs.boxes[0].text, text);
    QCOMPARE(f.log_lines(), QStringList{"earlier line"});
    QVERIFY(f.session().results().empty());
    QVERIFY(!f.find<QPushButton>("btn_export")->isEnabled());
  }

  // Each call adds its text and one break, so the empty message shows up as the blank line between
  // "вторая" and "⚠ третья", and a break inside a message is kept. The last call goes through
  // std::string and must keep its non-ASCII characters.
  void log_appends_each_message_and_one_line_break() {
    AppFixture f;
    f.window.log(QString("первая\nвторая"));
    f.window.log(QString());
    f.window.log(std::string("⚠ третья"));
    QCOMPARE(f.find<QPlainTextEdit>("txt_log")->toPlainText(),
             QString("первая\nвторая\n\n⚠ третья\n"));
  }

  void a_run_without_a_table_is_refused() {
    AppFixture f;
    f.invoke("run_analysis");  // the button itself is disabled until a load
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].title, QString("Нет данных"));
    QCOMPARE(f.dialogs.boxes[0].text, QString("Загрузите файл."));
  }

  void log_lines_in_order_and_buttons() {
    AppFixture f;
    // A hidden window gets no paint events, so the repaint check at the end needs it on screen.
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.load(f.write_file("sales.csv", kSmallSales));
    f.dialogs.boxes.clear();
    // combo_label is left alone on purpose: the expected log then has the line about skipped
    // product analysis, and lbl_col stays empty.
    AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
    AppFixture::choose(f.find<QComboBox>("combo_cat2"), "Регион");
    AppFixture::choose(f.find<QComboBox>("combo_cost"), "Себестоимость");
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
    for (const char* off : {"time_trends", "seasonality", "forecast"})
      f.find<QCheckBox>(QString("chk_vars.%1").arg(off))->setChecked(false);
    // Unlike a refusal, a run that starts clears the log, so this line is absent from the expected
    // list.
    f.window.log(QString("line of an earlier run"));
    // Created after the load and just before the click, so that repaints from the setup are not
    // recorded.
    PaintCounter paints(f.find<QPlainTextEdit>("txt_log"));
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);

    // The whole log is compared, so an extra, missing or reordered line fails. The two adjacent
    // literals about price and quantity join into one entry, which makes ten in all.
    const QStringList expected = {
        "🚀 Запуск расширенного анализа...",
        "📊 Использована колонка суммы: Сумма",
        "💰 Общий объём продаж: 210.00",
        "💵 Рассчитана прибыль и маржа",
        "ℹ Колонка 'Продукт' не выбрана — анализ по продуктам пропущен",
        "📊 Рассчитана статистика по 'Регион'",
        "✅ ABC-XYZ анализ по категориям выполнен",
        "ℹ Колонки цены и количества не выбраны (режим «Есть колонка Сумма») — пропущено: "
        "«Эластичность спроса», «Корреляция цена-колво»",
        "✅ Анализ завершён! Все данные готовы для экспорта.",
        "Дашборд успешно построен! 📊",
    };
    QCOMPARE(f.log_lines(), expected);
    QVERIFY(f.dialogs.boxes.empty());
    // The log was brought into view when the run started.
    const QRect viewport = f.find<QScrollArea>("settings_column")->viewport()->rect();
    QWidget* viewport_widget = f.find<QScrollArea>("settings_column")->viewport();
    // The top and bottom pixel rows of the pane are both mapped into the scroll area's viewport,
    // so a pane only partly scrolled into view fails.
    QVERIFY(
        viewport.contains(f.find<QPlainTextEdit>("txt_log")->mapTo(viewport_widget, QPoint(0, 0))));
    QVERIFY(viewport.contains(f.find<QPlainTextEdit>("txt_log")->mapTo(
        viewport_widget, QPoint(0, f.find<QPlainTextEdit>("txt_log")->height() - 1))));
    QVERIFY(f.find<QPushButton>("btn_export")->isEnabled());
    QVERIFY(f.find<QPushButton>("btn_analyze")->isEnabled());
    QVERIFY(f.session().results().contains("Общие_показатели"));
    QVERIFY(f.session().results().contains("Метрики_по_категориям"));
    QVERIFY(f.session().working_table()->has_column("Прибыль"));
    QCOMPARE(f.session().dashboard()->roles().cat_col, std::string("Категория"));
    QVERIFY(f.session().dashboard()->roles().lbl_col.empty());
    QVERIFY(f.snapshot() != nullptr);
    QVERIFY(!f.session().side_panel_key().has_value());
    // The pane repainted while the run wrote its lines, not only once at the end.
    QSet<int> counts(paints.lines_at_paint.begin(), paints.lines_at_paint.end());
    // Ten messages call for at least nine different line counts. A run that repainted only at the
    // end would give one or two.
    QVERIFY2(counts.size() >= expected.size() - 1,
             qPrintable(QString("repaints at line counts: %1").arg(paints.lines_at_paint.size())));
  }

  // Price times quantity over the small table gives the same 210.00 as its "Сумма" column does in
  // the test above. With both columns chosen, elasticity is calculated instead of being reported
  // as skipped.
  void a_calc_run_logs_its_measure_and_keeps_choices() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    QTest::mouseClick(f.find<QRadioButton>("radio_calc"), Qt::LeftButton);
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Цена");
    AppFixture::choose(f.find<QComboBox>("combo_param2"), "Количество");
    AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    const QStringList lines = f.log_lines();
    QCOMPARE(lines.at(1), QString("📊 Продажи рассчитаны: Цена × Количество"));
    QCOMPARE(lines.at(2), QString("💰 Общий объём продаж: 210.00"));
    QVERIFY(lines.contains("📊 Расчёт эластичности спроса..."));
    QCOMPARE(lines.last(), QString("Дашборд успешно построен! 📊"));
    QCOMPARE(f.find<QComboBox>("combo_param1")->currentText(), QString("Цена"));
    QVERIFY(f.session().results().contains("Метрики_по_продуктам"));
  }
};

TRELMOR_QTEST(RunAnalysis);
#include "run_analysis_test.moc"
