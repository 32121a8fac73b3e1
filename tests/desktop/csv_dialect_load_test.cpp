// Loading a spreadsheet's CSV in the window: the strict reading first, then one question that
// shows how the file would be read in the dialect its bytes suggest.
#include <QFile>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

// Reads the file whole and without QIODevice::Text, so line ends and bytes of a single-byte
// encoding arrive unchanged. A missing fixture stops the process through qFatal, as there would be
// no bytes to test.
QByteArray fixture(const char* name) {
  QFile file(QString(TRELMOR_TEST_DATA) + "/csv/" + name);
  if (!file.open(QIODevice::ReadOnly)) qFatal("no fixture %s", name);
  return file.readAll();
}

}  // namespace

// Each test sends bytes through the window's load with scripted answers, then compares the
// recorded boxes with the session's working table.
class CsvDialectLoad : public QObject {
  Q_OBJECT

 private slots:
  void a_spreadsheet_file_is_read_after_one_yes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<size_t>("columns_if_declined");  // 0: the strict reading's error box
    QTest::newRow("Windows-1251, ';', decimal comma")
        << fixture("spreadsheet_1251.csv")
        << "кодировка Windows-1251, разделитель «;», десятичная запятая" << size_t{0};
    // There is no comma in these bytes, so the strict reading succeeds with one column. The
    // question comes all the same, and a "no" keeps that one-column table.
    QTest::newRow("UTF-8 ';' read strictly as one column")
        << QByteArray("Товар;Сумма\nЧай;10.5\nКофе;20\n")
        << "кодировка UTF-8, разделитель «;», десятичная точка" << size_t{1};
  }

  void a_spreadsheet_file_is_read_after_one_yes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, seen);
    QFETCH(size_t, columns_if_declined);
    // A fresh fixture for each answer keeps the table accepted under "yes" out of the pass that
    // expects none.
    for (const bool yes : {true, false}) {
      AppFixture f;
      // The answer has to be queued first, because the question is asked during the load.
      f.dialogs.yes_no_answers << yes;
      f.load(f.write_file("export.csv", bytes));
      QVERIFY(!f.dialogs.boxes.empty());
      const ShownBox question = f.dialogs.boxes.front();
      QCOMPARE(question.kind, QString("question"));
      QCOMPARE(question.title, QString("Формат CSV"));
      QVERIFY2(question.text.contains(seen), qPrintable(question.text));
      QVERIFY(question.text.contains("Так будут прочитаны его первые строки:"));
      QVERIFY(question.text.endsWith("Прочитать файл так?"));
      const Table* table = f.session().working_table();
      if (yes) {
        QVERIFY(table != nullptr);
        QVERIFY(table->column_count() > 1);
        // A numeric last column shows that the decimal mark was applied too, not just the
        // separator: 10.5 and 20 in the second row.
        QVERIFY(table->column(table->column_count() - 1).is_number());
        QVERIFY(f.find<QLabel>("lbl_status")->text().startsWith("export.csv | "));
      } else if (columns_if_declined == 0) {
        QVERIFY(table == nullptr);
        QCOMPARE(f.dialogs.boxes.back().kind, QString("error"));
        QVERIFY(f.dialogs.boxes.back().text.startsWith("Не удалось прочитать таблицу из файла."));
      } else {
        QCOMPARE(table->column_count(), columns_if_declined);
      }
    }
  }

  void a_workbook_named_csv_is_named_for_what_it_is() {
    AppFixture f;
    // The space after the last escape ends it; without it the "a" of "and" would be read as
    // another hex digit.
    f.load(f.write_file("book.csv", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and more")));
    // One box in all means that the error came without a dialect question before it.
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].kind, QString("error"));
    QVERIFY2(f.dialogs.boxes[0].text.startsWith(
                 "Файл «book.csv» — это книга Excel в формате XLS, а не текст CSV."),
             qPrintable(f.dialogs.boxes[0].text));
    QVERIFY(f.session().working_table() == nullptr);
  }

  void a_strict_file_asks_nothing() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    QVERIFY(f.dialogs.boxes.empty());
    QCOMPARE(f.session().working_table()->row_count(), size_t{6});
  }
};

TRELMOR_QTEST(CsvDialectLoad);
#include "csv_dialect_load_test.moc"
