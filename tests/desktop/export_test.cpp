// The export button: the save dialog, the boxes, the log line and the opening question.
#include <QFileInfo>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

// Loads the small table and runs the analysis with every option off, as a user would, so
// there are results to export; the log's lines after it count from the returned position.
qsizetype run_small(AppFixture& f, const QByteArray& table = kSmallSales) {
  // The name matters: tests below expect "sales.csv" in the boxes and "sales" in the suggested
  // report name.
  f.load(f.write_file("sales.csv", table));
  AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
  AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
  AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
  for (QCheckBox* check : f.option_checks()) check->setChecked(false);
  f.click("btn_analyze");
  // QVERIFY cannot be used here, as it expands to a return without a value. qFatal ends the whole
  // program instead of failing one test.
  if (f.session().results().empty()) qFatal("the run left no results");
  // Drops the boxes from loading and analysis, so callers count only those of the export.
  f.dialogs.boxes.clear();
  // If the run left 12 lines, mid(12) later gives just the lines the export added.
  return f.log_lines().size();
}

// A file that cannot be opened gives an empty array, so a check of its first bytes also fails when
// the file is missing.
QByteArray file_bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins each box as "kind|title|text", so one list comparison covers the number, order and content
// of the boxes.
QStringList box_lines(const ScriptedDialogs& dialogs) {
  QStringList out;
  for (const ShownBox& b : dialogs.boxes) out << b.kind + "|" + b.title + "|" + b.text;
  return out;
}

}  // namespace

class Export : public QObject {
  Q_OBJECT

 private slots:
  void an_empty_storage_is_refused() {
    AppFixture f;
    f.invoke("export_excel");
    QCOMPARE(box_lines(f.dialogs), QStringList{"warning|Нет данных|Сначала выполните анализ."});
    // The title is recorded when the save dialog is asked for; empty means the refusal came before
    // it.
    QVERIFY(f.dialogs.save_title.isEmpty());
  }

  void the_save_dialog_and_cancel() {
    AppFixture f;
    const qsizetype run_lines = run_small(f);
    // With no save answer queued the dialog counts as cancelled, yet it still records what it was
    // asked with.
    f.invoke("export_excel");
    QCOMPARE(f.dialogs.save_title, QString("Сохранить расширенный отчёт"));
    QCOMPARE(f.dialogs.save_suffix, QString("xlsx"));
    QCOMPARE(f.dialogs.save_types.size(), 2);
    QCOMPARE(f.dialogs.save_types[0].caption + " " + f.dialogs.save_types[0].patterns,
             QString("Excel файл *.xlsx"));
    QCOMPARE(f.dialogs.save_types[1].caption + " " + f.dialogs.save_types[1].patterns,
             QString("CSV файл *.csv"));
    QVERIFY(f.dialogs.boxes.empty());
    QVERIFY(f.log_lines().mid(run_lines).isEmpty());
  }

  // The answer to the opening question and whether the desktop's opener takes the file.
  void a_saved_report_data() {
    // QtTest runs a_saved_report once for each row here. The values must follow the order and
    // types of these columns.
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("opener_works");
    QTest::addColumn<QStringList>("extra_boxes");
    QTest::newRow("no") << false << true << QStringList{};
    QTest::newRow("yes") << true << true << QStringList{};
    // The %1 is filled in by the test itself, since the fixture's temporary folder does not exist
    // yet when the rows are built.
    QTest::newRow("yes, no opener") << true << false
                                    << QStringList{
                                           "warning|Открыть файл|Отчёт сохранён, но "
                                           "открыть его не удалось: %1"};
  }

  void a_saved_report() {
    QFETCH(bool, open);
    QFETCH(bool, opener_works);
    QFETCH(QStringList, extra_boxes);
    AppFixture f;
    const qsizetype run_lines = run_small(f);
    const QString path = f.folder.filePath("отчёт.xlsx");
    f.dialogs.save_answers << path;
    f.dialogs.yes_no_answers << open;
    f.dialogs.opener_works = opener_works;
    f.invoke("export_excel");
    // The sheet count is one above the number of results because the workbook opens with a
    // contents sheet: 6 results give 7 sheets.
    QStringList expected = {
        QString("information|Успешный экспорт|✅ Отчёт успешно сохранён!\n\n📄 Файл: "
                "отчёт.xlsx\n📊 Листов: %1\n📋 Данные: sales.csv\n")
            .arg(f.session().results().size() + 1),
        "question|Открыть файл|Хотите открыть сохранённый файл для проверки?"};
    for (const QString& box : extra_boxes) expected << box.arg(path);
    QCOMPARE(box_lines(f.dialogs), expected);
    // One line only, and it names the file without its folder.
    QCOMPARE(f.log_lines().mid(run_lines), QStringList{"💾 Расширенный отчёт сохранён: отчёт.xlsx"});
    // An attempt to open is recorded even when the opener fails, so the third row also expects the
    // path.
    QCOMPARE(f.dialogs.opened, open ? QStringList{path} : QStringList{});
    // An xlsx file is a ZIP archive, which starts with the bytes "PK".
    QVERIFY(file_bytes(path).startsWith("PK"));
  }

  // Loading another table keeps the results on screen, but they stay the analysed table's:
  // its name is suggested and named in the box, and the window says whose they are.
  void results_stay_tied_to_the_analysed_table() {
    AppFixture f;
    run_small(f);
    auto* notice = f.find<QLabel>("results_notice");
    QVERIFY(notice->isHidden());
    // The tag in the name checks that the notice is shown as plain text; QLabel's automatic format
    // could take it for markup and hide part of the name.
    f.load(f.write_file("<font color=red>other.csv", kSmallSales));
    QVERIFY(!notice->isHidden());
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    QCOMPARE(
        notice->text(),
        QString("ℹ Показаны результаты анализа таблицы «sales.csv». Загружена таблица "
                "«<font color=red>other.csv»: запустите анализ, чтобы увидеть её результаты."));
    QVERIFY(f.log_lines().last().contains("относятся к таблице «sales.csv»"));
    const QString path = f.folder.filePath("saved.xlsx");
    f.dialogs.save_answers << path;
    f.dialogs.boxes.clear();
    f.invoke("export_excel");
    // The suggestion follows the analysed table, not the loaded one: "sales.csv" gives
    // "sales_отчёт.xlsx".
    QCOMPARE(f.dialogs.save_suggestion, QString("sales_отчёт.xlsx"));
    QVERIFY(f.dialogs.boxes.at(0).text.contains("📋 Данные: sales.csv\n"));
    // The next run makes them the loaded table's.
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
    f.click("btn_analyze");
    QVERIFY(notice->isHidden());
    // With no answer left the dialog is cancelled, which is enough to read the new suggestion.
    f.dialogs.save_answers.clear();
    f.invoke("export_excel");
    QCOMPARE(f.dialogs.save_suggestion, QString("<font color=red>other_отчёт.xlsx"));
  }

  void failures_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("box");
    // Linux lets nobody create files under /sys, root included, so this row does not depend on the
    // user running the tests.
    QTest::newRow("refused by the system")
        << "/sys/report.xlsx"
        << "error|Ошибка доступа|❌ Нет прав для записи файла.\nВозможно, файл открыт в другой "
           "программе.";
    // Only the start of the box is given, as the reason that follows it may vary; the test
    // compares with startsWith.
    QTest::newRow("missing folder") << "%1/absent/report.xlsx"
                                    << "error|Ошибка экспорта|❌ Не удалось сохранить файл:\n\n";
  }

  void failures() {
    QFETCH(QString, target);
    QFETCH(QString, box);
    AppFixture f;
    const qsizetype run_lines = run_small(f);
    // Calling arg on a text without %1 would print a Qt warning, so only the row that has the
    // marker goes through it.
    f.dialogs.save_answers << (target.contains("%1") ? target.arg(f.folder.path()) : target);
    f.invoke("export_excel");
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QVERIFY2(box_lines(f.dialogs).at(0).startsWith(box), qPrintable(box_lines(f.dialogs).at(0)));
    QVERIFY(f.log_lines().mid(run_lines).isEmpty());
    QVERIFY(f.dialogs.opened.isEmpty());
  }

  void a_failed_export_leaves_an_existing_file_unchanged() {
    AppFixture f;
    // A product name longer than a cell holds.
    const QByteArray long_name(33'000, 'x');
    // An Excel cell holds 32,767 characters, so 33,000 are 233 too many. The export fails on its
    // content although the target can be written.
    const qsizetype run_lines = run_small(f, "Категория,Товар,Сумма\nA," + long_name + ",5\n");
    const QString path = f.write_file("old.xlsx", "the previous report");
    f.dialogs.save_answers << path;
    f.invoke("export_excel");
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].title, QString("Ошибка экспорта"));
    QVERIFY(f.dialogs.boxes[0].text.startsWith("❌ Не удалось сохранить файл:\n\n"));
    // The old bytes survive only if the target is not emptied before the new report is complete.
    QCOMPARE(file_bytes(path), QByteArray("the previous report"));
    QVERIFY(f.log_lines().mid(run_lines).isEmpty());
  }

  void without_styling_the_plain_report_is_written() {
    // Turning the capability off forces the fallback to the plain report.
    AppFixture f({}, report::ReportCapabilities{false});
    const qsizetype run_lines = run_small(f);
    const QString path = f.folder.filePath("plain.xlsx");
    f.dialogs.save_answers << path;
    f.invoke("export_excel");
    // The warning comes before the save and the outcome after it; this path asks no question about
    // opening the file.
    QCOMPARE(f.dialogs.boxes.size(), size_t{2});
    QCOMPARE(f.dialogs.boxes[0].kind, QString("warning"));
    QVERIFY(
        f.dialogs.boxes[0].text.endsWith("\n\nБудет создан стандартный отчёт без гиперссылок."));
    QCOMPARE(f.dialogs.boxes[1].title, QString("Экспорт завершён"));
    QVERIFY(f.dialogs.boxes[1].text.startsWith("Создан отчёт без интерактивных функций.\n"));
    QVERIFY(file_bytes(path).startsWith("PK"));
    // Unlike the styled export, the plain one adds no line to the log.
    QVERIFY(f.log_lines().mid(run_lines).isEmpty());

    f.dialogs.boxes.clear();
    f.dialogs.save_answers << f.folder.filePath("absent/plain.xlsx");
    f.invoke("export_excel");
    // The warning is repeated for the second attempt, so the failure is the box at index 1.
    QCOMPARE(f.dialogs.boxes.size(), size_t{2});
    QCOMPARE(f.dialogs.boxes[1].title, QString("Ошибка"));
    QVERIFY(f.dialogs.boxes[1].text.startsWith("Не удалось создать файл: "));
  }
};

TRELMOR_QTEST(Export);
#include "export_test.moc"
