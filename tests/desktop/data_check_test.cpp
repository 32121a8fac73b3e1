// The data check dialog: its column report and the repair modes.
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

#include "desktop/intake/data_check_dialog.h"
#include "desktop/workbench/column_report.h"
#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;
using namespace trelmor::workbench;

namespace {

// A cell of the working table as text: "" for missing, numbers in shortest form.
QString cell_text(const Table& table, const char* column, size_t row) {
  const Cell cell = table.column(column).cell(row);
  if (is_missing_cell(cell)) return "";
  if (const auto* text = std::get_if<std::string>(&cell)) return QString::fromStdString(*text);
  // QString::number keeps six significant digits: 4.0 gives "4" and -10.5 stays "-10.5", but
  // 1234567 would give "1.23457e+06", so the expected values here must be short.
  return QString::number(table.column(column).number_at(row));
}

// Rows keep their order, so one list comparison checks both the values and the row count. A
// missing cell and an empty text both come out as "".
QStringList column_texts(const Table& table, const char* column) {
  QStringList out;
  for (size_t r = 0; r < table.row_count(); ++r) out << cell_text(table, column, r);
  return out;
}

// Counts letters, not bytes: 40 times "Д" is 40 characters, though 80 bytes once in UTF-8. Zero or
// fewer times gives an empty string.
QString repeat(const QString& text, int times) {
  QString out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace

// The first test drives the dialog alone and plays the window's part itself. Most others load a
// table, open the dialog with btn_check, and compare the table, the status line and the boxes
// after btn_apply.
class DataCheck : public QObject {
  Q_OBJECT

 private slots:
  // The dialog holds no table: it shows the report it is given and asks for the repair with
  // the chosen modes; the window answers with the count of negative values changed.
  void the_dialog_asks_for_the_repair() {
    ScriptedDialogs dialogs;
    // The QPointer turns null when the dialog is deleted, which is what the last check waits for;
    // a plain pointer would dangle there.
    QPointer<DataCheckDialog> dialog = new DataCheckDialog(nullptr, "the report", dialogs);
    std::vector<std::pair<MissingRepair, NegativeRepair>> asked;
    QObject::connect(dialog, &DataCheckDialog::repair_requested,
                     [&asked](MissingRepair missing, NegativeRepair negative) {
                       asked.emplace_back(missing, negative);
                     });
    dialog->show();
    QCOMPARE(control<QPlainTextEdit>(*dialog, "report")->toPlainText(), QString("the report"));
    QTest::mouseClick(control<QRadioButton>(*dialog, "nan_drop"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(*dialog, "neg_zero"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*dialog, "btn_apply"), Qt::LeftButton);
    // One click on btn_apply emits one signal that carries both chosen modes.
    QCOMPARE(asked.size(), size_t{1});
    QVERIFY(asked[0] == std::make_pair(MissingRepair::Drop, NegativeRepair::Zero));
    QVERIFY(dialogs.boxes.empty());  // nothing is reported before the window answers
    // The dialog stays open until finish_repair brings the count, which it puts into the box text
    // before closing.
    QVERIFY(dialog->isVisible());
    dialog->finish_repair(3);
    QCOMPARE(dialogs.boxes.size(), size_t{1});
    QCOMPARE(dialogs.boxes[0].text,
             QString("Данные очищены!\nИсправлено отрицательных значений: 3"));
    // QTRY_VERIFY runs the event loop while it waits, so a deletion left to the event loop can
    // happen; a plain QVERIFY could look too early.
    QTRY_VERIFY(!dialog);  // closed and deleted
  }

  void report_lines() {
    AppFixture f;
    const QString long_name = repeat("Д", 40);
    // The three rows give one case per column: whole numbers without faults, a text with one gap,
    // and -4, 2.5 and a gap, which count as one missing and one negative value.
    f.load(f.write_file("t.csv", (long_name + ",Текст,Сумма\n1,а,-4\n2,,2.5\n3,в,\n").toUtf8()));
    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    QVERIFY(f.data_check());
    DataCheckDialog* dialog = f.data_check();
    QCOMPARE(dialog->windowTitle(), QString("Диагностика и Исправление"));
    QCOMPARE(dialog->size(), QSize(950, 650));
    QVERIFY(dialog->isModal());
    const QStringList lines = control<QPlainTextEdit>(*dialog, "report")->toPlainText().split('\n');
    QCOMPARE(lines.at(0), QString("Колонка                        | Тип        | NaN     | "
                                  "Отриц.  | Статус"));
    QCOMPARE(lines.at(1), repeat("-", 80));
    // The 40 letters are cut to 28 and padded to the 30-character name field; the third space
    // belongs to the separator.
    QCOMPARE(lines.at(2), repeat("Д", 28) + "   | int64      | 0       | 0       | ✅ ОК");
    QCOMPARE(lines.at(3),
             "Текст                          | text       | 1       | 0       | ❌ ОШИБКИ");
    QCOMPARE(lines.at(4),
             "Сумма                          | float64    | 1       | 1       | ❌ ОШИБКИ");
    // The repair choices start at "zero" and "abs".
    QVERIFY(control<QRadioButton>(*dialog, "nan_zero")->isChecked());
    // These defaults matter to tests that press btn_apply without choosing a mode: gaps become 0
    // and negative values lose their sign.
    QVERIFY(control<QRadioButton>(*dialog, "neg_abs")->isChecked());
    dialog->close();
  }

  void a_long_type_name_pushes_its_line() {
    // The type field is 10 characters wide and the name "datetime_with_zone" has 18. It is not
    // cut, so the rest of that line moves 8 places right while the next line keeps its columns.
    // Two missing values are enough for the error status, even with no negative ones.
    const std::string report =
        format_column_report({{"x", "datetime_with_zone", 2, 0}, {"y", "int64", 0, 0}});
    const QStringList lines = QString::fromStdString(report).split('\n');
    QCOMPARE(lines.at(2),
             "x" + repeat(" ", 29) + " | datetime_with_zone | 2       | 0       | ❌ ОШИБКИ");
    QCOMPARE(lines.at(3), "y" + repeat(" ", 29) + " | int64      | 0       | 0       | ✅ ОК");
  }

  // Missing mode, negative mode, then the expected columns, fix count and row count.
  void repair_modes_data() {
    // QFETCH finds these columns by name and type, so a change here has to be made in repair_modes
    // as well.
    QTest::addColumn<QString>("nan_mode");
    QTest::addColumn<QString>("neg_mode");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("fixed");
    // The mean of -4 and 2 is -1, so the numbers become -4, 2, -1 and then 4, 2, 1, with two
    // values fixed. A text column has no mean and keeps its gap.
    QTest::newRow("mean, abs") << "mean"
                               << "abs" << QStringList{"4", "2", "1"} << QStringList{"а", "", "в"}
                               << 2;
    // The zero mode fills the text gap too, with "0". The filled number is not negative, so only
    // -4 counts as fixed.
    QTest::newRow("zero, abs") << "zero"
                               << "abs" << QStringList{"4", "2", "0"} << QStringList{"а", "0", "в"}
                               << 1;
    QTest::newRow("zero, zero") << "zero"
                                << "zero" << QStringList{"0", "2", "0"}
                                << QStringList{"а", "0", "в"} << 1;
    // The second row lacks its text and the third its number, so both go. Only -4 is left to
    // become 0.
    QTest::newRow("drop, zero") << "drop"
                                << "zero" << QStringList{"0"} << QStringList{"а"} << 1;
    // Filling comes before the negative repair here as well: the -1 put into the gap is itself
    // turned into 0, which makes the count 2.
    QTest::newRow("mean, zero") << "mean"
                                << "zero" << QStringList{"0", "2", "0"} << QStringList{"а", "", "в"}
                                << 2;
  }

  // The "Сумма" column holds only ones, so it adds no gap and no negative value, and the other two
  // columns alone decide the rows dropped and the count.
  void repair_modes() {
    QFETCH(QString, nan_mode);
    QFETCH(QString, neg_mode);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, texts);
    QFETCH(int, fixed);
    AppFixture f;
    // The worked example: -4, 2 and a missing cell; with "mean" the gap becomes -1 first.
    f.load(f.write_file("t.csv", "Число,Текст,Сумма\n-4,а,1\n2,,1\n,в,1\n"));
    // Boxes shown by the load are dropped, so that the size check below counts the repair's box
    // alone.
    f.dialogs.boxes.clear();
    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    DataCheckDialog* dialog = f.data_check();
    // A mode word other than "mean" or "drop" selects nan_zero, so a misspelt data row would test
    // the zero mode.
    QRadioButton* nan_button = nan_mode == "mean"   ? control<QRadioButton>(*dialog, "nan_mean")
                               : nan_mode == "drop" ? control<QRadioButton>(*dialog, "nan_drop")
                                                    : control<QRadioButton>(*dialog, "nan_zero");
    QTest::mouseClick(nan_button, Qt::LeftButton);
    QTest::mouseClick(neg_mode == "abs" ? control<QRadioButton>(*dialog, "neg_abs")
                                        : control<QRadioButton>(*dialog, "neg_zero"),
                      Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*dialog, "btn_apply"), Qt::LeftButton);

    QCOMPARE(column_texts(*f.session().working_table(), "Число"), numbers);
    QCOMPARE(column_texts(*f.session().working_table(), "Текст"), texts);
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].title, QString("Готово"));
    QCOMPARE(f.dialogs.boxes[0].text,
             QString("Данные очищены!\nИсправлено отрицательных значений: %1").arg(fixed));
    // The row count follows the expected numbers: 1 after "drop", 3 in the other modes.
    QCOMPARE(f.find<QLabel>("lbl_status")->text(),
             QString("Очищено | %1 строк").arg(numbers.size()));
    QVERIFY(f.find<QLabel>("lbl_status")->styleSheet().contains("blue"));
    QTRY_VERIFY(!f.data_check());
  }

  void drop_can_leave_no_rows_and_plain_counts_after_a_repair() {
    AppFixture f;
    QByteArray rows = "a,b\n";
    // Odd rows leave b empty, which makes 750 gaps in 1500 rows. The default modes fill them, so
    // the row count stays and only its format differs: "1,500" after a load, "1500" after a
    // repair.
    for (int i = 0; i < 1500; ++i) rows += QByteArray::number(i) + (i % 2 ? ",\n" : ",1\n");
    f.load(f.write_file("t.csv", rows));
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("t.csv | 1,500 строк"));
    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*f.data_check(), "btn_apply"), Qt::LeftButton);
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("Очищено | 1500 строк"));

    // Each row has one gap, in a different column, so dropping empties the table; the session
    // still holds a table, with no rows.
    f.load(f.write_file("gaps.csv", "a,b\n1,\n,2\n"));
    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(*f.data_check(), "nan_drop"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*f.data_check(), "btn_apply"), Qt::LeftButton);
    QCOMPARE(f.session().working_table()->row_count(), size_t{0});
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("Очищено | 0 строк"));
  }

  // After a run the working table shares its columns with the dashboard's snapshot, and the
  // run's price column with the price role's: a repair changes the working table's columns
  // and leaves the snapshot's as they were.
  void a_repair_after_a_run_leaves_the_snapshot_alone() {
    AppFixture f;
    f.load(f.write_file("t.csv",
                        "Дата,Товар,Цена,Количество\n"
                        "2024-01-05,Чай,-10.5,3\n"
                        "2024-02-03,Хлеб,5.5,4\n"
                        "2024-03-09,Кофе,20.5,1\n"));
    // This mode takes a price and a quantity, and the run leaves the price in "_Price" beside
    // "Цена"; the repair has to reach both.
    QTest::mouseClick(f.find<QRadioButton>("radio_calc"), Qt::LeftButton);
    AppFixture::choose(f.find<QComboBox>("combo_date"), "Дата");
    AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Цена");
    AppFixture::choose(f.find<QComboBox>("combo_param2"), "Количество");
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    QVERIFY(f.snapshot());
    const QStringList prices{"-10.5", "5.5", "20.5"};
    QCOMPARE(column_texts(*f.session().working_table(), "_Price"), prices);

    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    QTest::mouseClick(control<QRadioButton>(*f.data_check(), "neg_abs"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*f.data_check(), "btn_apply"), Qt::LeftButton);

    // Only -10.5 changes. The working table shows 10.5 in both price columns, while the snapshot
    // must still show -10.5 in both.
    const QStringList repaired{"10.5", "5.5", "20.5"};
    QCOMPARE(column_texts(*f.session().working_table(), "Цена"), repaired);
    QCOMPARE(column_texts(*f.session().working_table(), "_Price"), repaired);
    QCOMPARE(column_texts(*f.snapshot(), "Цена"), prices);
    QCOMPARE(column_texts(*f.snapshot(), "_Price"), prices);
  }

  void closing_the_dialog_changes_nothing() {
    AppFixture f;
    // The blank line yields no row, so two values are expected. The -1 is there because the
    // default modes would turn it into 1 if closing applied them.
    f.load(f.write_file("t.csv", "a\n-1\n\n2\n"));
    const QString status = f.find<QLabel>("lbl_status")->text();
    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    f.data_check()->close();
    // Waiting until the dialog is gone lets anything done on closing happen before the table and
    // the status are compared.
    QTRY_VERIFY(!f.data_check());
    QCOMPARE(column_texts(*f.session().working_table(), "a"), (QStringList{"-1", "2"}));
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), status);
  }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included here, after the
// class definition; without it the slots would have no meta-object code to run through.
TRELMOR_QTEST(DataCheck);
#include "data_check_test.moc"
