// The window at start and the loading of a table.
#include <QCheckBox>
#include <QTabWidget>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor::desktop;

namespace {

// The seven column pickers, looked up by object name. Tests that must hold for each of them loop
// over this list, so a picker added to the tab has to be added here to be covered.
QList<QComboBox*> pickers(const QWidget& window) {
  return {control<QComboBox>(window, "combo_cat"),   control<QComboBox>(window, "combo_cat2"),
          control<QComboBox>(window, "combo_label"), control<QComboBox>(window, "combo_date"),
          control<QComboBox>(window, "combo_cost"),  control<QComboBox>(window, "combo_param1"),
          control<QComboBox>(window, "combo_param2")};
}

// The entries in their shown order, so that one comparison checks the names, the order and the
// count together.
QStringList items(const QComboBox* picker) {
  QStringList out;
  for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
  return out;
}

}  // namespace

// Each test builds its own AppFixture, so no table, choice or recorded box carries over from one
// test to the next.
class StartAndLoad : public QObject {
  Q_OBJECT

 private slots:
  void start_state() {
    AppFixture f;
    QCOMPARE(f.window.windowTitle(), QString("Trelmor v6.91 (Enhanced Analysis)"));
    QCOMPARE(f.window.size(), QSize(1200, 900));
    QCOMPARE(f.window.minimumSize(), QSize(1000, 700));
    QCOMPARE(f.find<QTabWidget>("notebook")->count(), 2);
    QCOMPARE(f.find<QTabWidget>("notebook")->tabText(0), QString("Настройки и анализ"));
    QCOMPARE(f.find<QTabWidget>("notebook")->tabText(1), QString("Дашборд 📊"));
    QCOMPARE(f.find<QTabWidget>("notebook")->currentIndex(), 0);
    QVERIFY(f.find<QPushButton>("btn_load")->isEnabled());
    // Check and analyze wait for a table and export waits for results, so at the start loading is
    // the one step open.
    QVERIFY(!f.find<QPushButton>("btn_check")->isEnabled());
    QVERIFY(!f.find<QPushButton>("btn_analyze")->isEnabled());
    QVERIFY(!f.find<QPushButton>("btn_export")->isEnabled());
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("Файл не выбран"));
    QVERIFY(f.find<QLabel>("lbl_status")->styleSheet().contains("grey"));
    for (QComboBox* picker : pickers(f.window)) {
      QCOMPARE(picker->count(), 0);
      // A picker that cannot be edited limits the user to names of loaded columns, so no unknown
      // name can be typed in.
      QVERIFY(!picker->isEditable());
    }
    QCOMPARE(f.calc_mode(), QString("sum"));
    QCOMPARE(f.find<QLabel>("lbl_param1")->text(), QString("Сумма продаж:"));
    // isHidden is used because the window is not shown here: isVisible would be false for each
    // widget and would prove nothing.
    QVERIFY(f.find<QComboBox>("combo_param2")->isHidden());
    QVERIFY(!f.find<QComboBox>("combo_param2")->isEnabled());
    // The count guards the loop below, which would pass without checking anything if no boxes were
    // found.
    QCOMPARE(f.option_checks().size(), 13);
    for (const QCheckBox* check : f.option_checks())
      QVERIFY2(check->isChecked(), qPrintable(check->objectName()));
    QCOMPARE(f.find<QCheckBox>("chk_vars.forecast")->text(),
             QString("Прогноз продаж на 30 дней вперед"));
    QVERIFY(!f.session().working_table());
    QVERIFY(f.session().results().empty());
    QVERIFY(f.find<QPlainTextEdit>("txt_log")->toPlainText().isEmpty());
    // No filter, chart or card yet: the dashboard tab and the side panel each hold the one line
    // saying what will appear there.
    QVERIFY(f.window.findChild<QWidget*>("filter_panel") == nullptr);
    QVERIFY(f.window.findChild<QWidget*>("dashboard_nb") == nullptr);
    QVERIFY(f.find<QWidget>("frame_dashboard")->findChild<QLabel*>("dashboard_placeholder"));
    // The search goes through all levels, so a single result means that no other label sits
    // anywhere in the side panel.
    const QList<QLabel*> side_labels = f.find<QFrame>("dashboard_side")->findChildren<QLabel*>();
    QCOMPARE(side_labels.size(), 1);
    QCOMPARE(side_labels.front()->objectName(), QString("side_panel_placeholder"));
  }

  void starts_and_runs_without_the_optional_facilities() {
    // Both facilities are switched off before the window is built, and the session must report
    // them as missing.
    AppFixture f(trelmor::dashboard::Facilities{false, false});
    QVERIFY(!f.session().facilities().calendar_picker);
    QVERIFY(!f.session().facilities().treemap_layout);
    f.load(f.write_file("sales.csv", kSmallSales));
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    QVERIFY(f.find<QPushButton>("btn_export")->isEnabled());
    // The success line has to be the last one in the log, so the analysis ran through to the
    // dashboard without the two facilities and logged nothing after it.
    QCOMPARE(f.log_lines().last(), QString("Дашборд успешно построен! 📊"));
  }

  void pickers_are_named_by_their_captions() {
    AppFixture f;
    const QList<std::pair<QComboBox*, QString>> expected = {
        {f.find<QComboBox>("combo_cat"), "Категория 1 *"},
        {f.find<QComboBox>("combo_cat2"), "Категория 2 (Регион/Менеджер)"},
        {f.find<QComboBox>("combo_label"), "Продукт *"},
        {f.find<QComboBox>("combo_date"), "Дата (опц.)"},
        {f.find<QComboBox>("combo_cost"), "Себестоимость (опц.)"},
        {f.find<QComboBox>("combo_param1"), "Сумма продаж:"}};
    for (const auto& [picker, caption] : expected) {
      QCOMPARE(picker->accessibleName(), caption);
      // One matching label is enough, wherever it stands among the window's labels. The buddy and
      // the caption have to match on the same label, since a right caption tied to another picker
      // would mislead a screen reader.
      bool has_buddy_label = false;
      for (QLabel* label : f.window.findChildren<QLabel*>())
        has_buddy_label |= label->buddy() == picker && label->text() == caption;
      QVERIFY2(has_buddy_label, qPrintable(caption));
    }
  }

  void a_load_fills_and_clears_every_picker() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    // The first file type the window passed to the scripted dialog, recorded when the load asked
    // for a file.
    QCOMPARE(f.dialogs.open_types.at(0).caption, QString("Excel и CSV"));
    QCOMPARE(f.dialogs.open_types.at(0).patterns, QString("*.xlsx *.xls *.csv"));
    QVERIFY(f.session().working_table());
    QCOMPARE(f.session().working_table()->row_count(), size_t{6});
    const QStringList columns = {"Дата", "Категория",  "Регион",        "Товар",
                                 "Цена", "Количество", "Себестоимость", "Сумма"};
    for (QComboBox* picker : pickers(f.window)) {
      // Each picker offers all the columns in file order, whatever its role, and the load picks
      // none of them: the current text is empty although there are eight entries.
      QCOMPARE(items(picker), columns);
      QCOMPARE(picker->currentText(), QString());
    }
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("sales.csv | 6 строк"));
    QVERIFY(f.find<QLabel>("lbl_status")->styleSheet().contains("green"));
    QVERIFY(f.find<QPushButton>("btn_check")->isEnabled());
    QVERIFY(f.find<QPushButton>("btn_analyze")->isEnabled());
    // Export depends on results, not on a table, so a load alone leaves it disabled.
    QVERIFY(!f.find<QPushButton>("btn_export")->isEnabled());
    // No cell of this table is missing, so no data warning may appear; the first row of load_cases
    // covers the opposite.
    QVERIFY(f.dialogs.boxes.empty());
  }

  // Each case: file name, bytes, and the status label or the box expected.
  void load_cases_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("status");
    // Written as kind, title and text joined by a bar; an empty string means that no box may
    // appear.
    QTest::addColumn<QString>("box");
    // The second field of the first row is empty. The row is kept, so the label counts two rows,
    // and the box is of the information kind although its title says warning.
    QTest::newRow("missing cell") << "gaps.csv" << QByteArray("a,b\n1,\n2,3\n")
                                  << "gaps.csv | 2 строк"
                                  << "information|Предупреждение|Есть ошибки данных. "
                                     "Рекомендуется проверка качества.";
    QTest::newRow("header only") << "head.csv" << QByteArray("a,b,c\n") << "head.csv | 0 строк"
                                 << "";
    // The bytes are plain CSV text, so the load succeeds just when the upper-case suffix does not
    // send them to a workbook reader.
    QTest::newRow("upper-case XLSX is CSV")
        << "data.XLSX" << QByteArray("x,y\n1,2\n") << "data.XLSX | 1 строк"
        << "";
    // The middle line has three fields under a header of two. It is dropped without a box, which
    // leaves two of the three rows.
    QTest::newRow("line with a field too many")
        << "extra.csv" << QByteArray("x,y\n1,2\n3,4,5\n6,7\n") << "extra.csv | 2 строк"
        << "";
    // A header and the values 0 to 1233 give 1234 rows; the header is not counted, and the label
    // groups the digits with a comma.
    QByteArray thousand = "n\n";
    for (int i = 0; i < 1234; ++i) thousand += QByteArray::number(i) + "\n";
    QTest::newRow("comma thousands") << "big.csv" << thousand << "big.csv | 1,234 строк"
                                     << "";
  }

  void load_cases() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, status);
    QFETCH(QString, box);
    AppFixture f;
    f.load(f.write_file(name, bytes));
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), status);
    // Holds for each case, the table with no rows included: having columns is enough to enable the
    // analysis.
    QVERIFY(f.find<QPushButton>("btn_analyze")->isEnabled());
    QCOMPARE(f.find<QComboBox>("combo_cat")->count(),
             static_cast<int>(f.session().working_table()->column_count()));
    QStringList shown;
    // The boxes are joined into one text, so an extra box makes the comparison fail just as a
    // missing or altered one does.
    for (const ShownBox& b : f.dialogs.boxes) shown << b.kind + "|" + b.title + "|" + b.text;
    QCOMPARE(shown.join("\n"), box);
  }

  void cancel_and_unreadable_files_keep_the_loaded_table() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    // A choice made by hand shows whether a failed load touched the pickers: refilling them would
    // clear it.
    AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
    const QString status = f.find<QLabel>("lbl_status")->text();

    f.load(QString());  // cancelled
    QCOMPARE(f.find<QComboBox>("combo_cat")->currentText(), QString("Категория"));
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), status);

    // These bytes are not valid UTF-8: the first opens a two-byte sequence, and the second cannot
    // continue one.
    f.load(f.write_file("cp1251.csv", QByteArray("\xca\xee\xeb\xee\xed\xea\xe0\n1\n")));
    f.load(f.folder.filePath("absent.csv"));
    f.load(f.write_file("broken.xlsx", QByteArray("PK\x03\x04 not a workbook")));
    // The Windows-1251 file is offered to be read as such first; declined, it fails as before.
    QCOMPARE(f.dialogs.boxes.size(), size_t{4});
    QCOMPARE(f.dialogs.boxes[0].kind, QString("question"));
    QCOMPARE(f.dialogs.boxes[0].title, QString("Формат CSV"));
    // With the question removed, the three boxes left are the failures of the three files, and the
    // loop can hold them all to the same form.
    f.dialogs.boxes.erase(f.dialogs.boxes.begin());
    for (const ShownBox& b : f.dialogs.boxes) {
      QCOMPARE(b.kind, QString("error"));
      QCOMPARE(b.title, QString("Ошибка"));
      // A plain sentence first, the reader's own message after it.
      const QString sentence = "Не удалось прочитать таблицу из файла.\n\n";
      QVERIFY(b.text.startsWith(sentence));
      QVERIFY(b.text.size() > sentence.size());
    }
    QCOMPARE(f.session().working_table()->row_count(), size_t{6});
    QCOMPARE(f.find<QComboBox>("combo_cat")->currentText(), QString("Категория"));
    // Eight entries are those of the first table, so none of the failed files replaced the column
    // list.
    QCOMPARE(f.find<QComboBox>("combo_cat")->count(), 8);
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), status);
    QVERIFY(f.find<QLabel>("lbl_status")->styleSheet().contains("green"));
  }

  void a_second_load_keeps_results_mode_and_options() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    QTest::mouseClick(f.find<QRadioButton>("radio_calc"), Qt::LeftButton);
    f.find<QCheckBox>("chk_vars.forecast")->setChecked(false);
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Цена");
    AppFixture::choose(f.find<QComboBox>("combo_param2"), "Количество");
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    // A copy taken before the second load, so the comparison below is with the earlier state and
    // not with the session itself.
    const std::vector<std::string> names = f.session().results().names();
    QVERIFY(!names.empty());

    f.load(f.write_file("other.csv", "a,b\n1,2\n"));
    QCOMPARE(f.session().results().names(), names);
    QVERIFY(f.snapshot() != nullptr);
    // This column is not among those of the loaded file, so its presence shows that the snapshot
    // still comes from the analysis and not from the new table.
    QVERIFY(f.snapshot()->has_column("Продажи"));
    QCOMPARE(f.calc_mode(), QString("calc"));
    QVERIFY(f.find<QRadioButton>("radio_calc")->isChecked());
    QCOMPARE(f.find<QLabel>("lbl_param1")->text(), QString("Цена за единицу:"));
    QVERIFY(!f.find<QCheckBox>("chk_vars.forecast")->isChecked());
    // The chosen columns do not exist in the new table, so the choices are cleared, while the mode
    // and the options do not depend on columns and stay.
    QCOMPARE(f.find<QComboBox>("combo_param1")->currentText(), QString());
    QCOMPARE(f.find<QComboBox>("combo_param2")->currentText(), QString());
    // The results outlive the load, so they can still be exported.
    QVERIFY(f.find<QPushButton>("btn_export")->isEnabled());
  }
};

TRELMOR_QTEST(StartAndLoad);
#include "start_and_load_test.moc"
