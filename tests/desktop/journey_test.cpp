// A new user's road through the window with a generated sales table: load, check and repair,
// run every analysis, export, and the workbook read back by an independent reader. Also
// writes screenshots of the window and the check dialog into the build folder.
#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QListView>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>

#include "bench/sales_generator.h"
#include "bench/sales_writers.h"
#include "desktop/intake/data_check_dialog.h"
#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

// Walks the window through a generated sales table, mostly by mouse clicks. The first test loads
// 2,000 rows, repairs them in the check dialog, runs the analyses and exports; a Python process
// then reads the workbook back, and its sheets are compared with the session's results. The steps
// build on each other, so their order is fixed. The second test repeats the road up to the
// analysis at four window sizes, saving pictures on the way. The first one needs /usr/bin/python3
// with openpyxl.
QString generate_sales(const QTemporaryDir& folder, std::uint64_t rows) {
  const QString path = folder.filePath("sales.csv");
  salesgen::SalesGenerator generator(7, rows);
  salesgen::SalesCsvWriter writer(path.toStdString(), salesgen::kSalesColumnCount);
  while (!generator.done()) writer.write(generator.next());
  // Comes after the last row and before the path is handed out, so the window loads a finished
  // file.
  writer.finish();
  return path;
}

// Every role chosen, price-times-quantity mode, every option on.
void choose_every_role(AppFixture& f) {
  // In this mode combo_param1 takes the price and combo_param2 the quantity, instead of a single
  // amount in combo_param1.
  QTest::mouseClick(f.find<QRadioButton>("radio_calc"), Qt::LeftButton);
  AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
  AppFixture::choose(f.find<QComboBox>("combo_cat2"), "Регион");
  AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
  AppFixture::choose(f.find<QComboBox>("combo_date"), "Дата");
  AppFixture::choose(f.find<QComboBox>("combo_cost"), "Себестоимость");
  AppFixture::choose(f.find<QComboBox>("combo_param1"), "Цена");
  AppFixture::choose(f.find<QComboBox>("combo_param2"), "Количество");
  for (QCheckBox* check : f.option_checks()) check->setChecked(true);
}

// A failed QVERIFY here returns only from this helper: the test is marked as failed, but its later
// steps still run.
void save_screenshot(QWidget* widget, const QString& name) {
  QDir().mkpath(TRELMOR_SCREENSHOT_DIR);
  const QString path = QString(TRELMOR_SCREENSHOT_DIR) + "/" + name + ".png";
  QVERIFY2(widget->grab().save(path), qPrintable(path));
}

// Reads the workbook with openpyxl and prints, per sheet, its name, A2 and its row count.
constexpr const char* kReadBack = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print(ws.title + "\t" + str(ws["A2"].value) + "\t" + str(ws.max_row))
)";

}  // namespace

class Journey : public QObject {
  Q_OBJECT

 private slots:
  void generated_table_to_read_back_workbook() {
    AppFixture f;
    f.load(generate_sales(f.folder, 2000));
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("sales.csv | 2,000 строк"));
    QCOMPARE(f.dialogs.boxes.size(), size_t{1});
    QCOMPARE(f.dialogs.boxes[0].title, QString("Предупреждение"));

    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    // The click returns while the dialog is still open, which lets the test press the controls
    // inside it.
    DataCheckDialog* dialog = f.data_check();
    QVERIFY(control<QPlainTextEdit>(*dialog, "report")->toPlainText().contains("❌ ОШИБКИ"));
    // Filling gaps with the mean is what lets the price column be checked for no missing values
    // below.
    QTest::mouseClick(control<QRadioButton>(*dialog, "nan_mean"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(*dialog, "btn_apply"), Qt::LeftButton);
    QCOMPARE(f.dialogs.boxes.back().title, QString("Готово"));
    QVERIFY(
        f.dialogs.boxes.back().text.startsWith("Данные очищены!\nИсправлено отрицательных "
                                               "значений: "));
    // The count is still 2000, so the repair changed values and dropped no rows. This text has no
    // thousands separator, unlike "2,000" after loading.
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("Очищено | 2000 строк"));
    QVERIFY(!f.session().working_table()->column("Цена").missing_count());

    choose_every_role(f);
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    const QStringList lines = f.log_lines();
    QVERIFY(lines.contains("✅ Анализ завершён! Все данные готовы для экспорта."));
    // An error logged along the way fails the test even when the closing line was reached.
    QVERIFY(!lines.join("\n").contains("Ошибка"));
    QVERIFY(f.find<QPushButton>("btn_export")->isEnabled());
    QVERIFY(f.session().results().size() >= 20);

    const QString report = f.folder.filePath("журнал.xlsx");
    f.dialogs.save_answers << report;
    // Declines to open the saved file, so no viewer is asked for.
    f.dialogs.yes_no_answers << false;
    f.invoke("export_excel");
    // The last box is the question about opening the file, so the success box is the one before
    // it.
    QCOMPARE(f.dialogs.boxes[f.dialogs.boxes.size() - 2].title, QString("Успешный экспорт"));
    QCOMPARE(f.log_lines().last(), QString("💾 Расширенный отчёт сохранён: журнал.xlsx"));

    QProcess python;
    // With -c, Python puts the first argument after the script into sys.argv[1], which is where
    // the script looks for the workbook.
    python.start("/usr/bin/python3", {"-c", kReadBack, report});
    // Also false when Python cannot be started at all, so that case fails here and not at the exit
    // code.
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    // One line per sheet; trimming the final line break keeps split from adding an empty entry at
    // the end.
    QStringList sheets = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split('\n');
    // Taking the contents sheet off the list lines up sheets[i] with names[i] in the loop below.
    QCOMPARE(sheets.takeFirst().section('\t', 0, 0), QString("📑 Содержание"));
    const std::vector<std::string> names = analysis::presentation_order(f.session().results());
    QCOMPARE(sheets.size(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      const QString name = QString::fromStdString(names[i]);
      const QStringList fields = sheets[static_cast<int>(i)].split('\t');
      // Sheet titles are cut to 27 characters, while cell A2 keeps the full name. A 40-character
      // name appears as its first 27 here; a shorter one stays whole.
      QCOMPARE(fields[0], name.left(27));
      QCOMPARE(fields[1], name);
      const size_t rows = f.session().results().get(names[i]).row_count();
      // Each sheet has three rows besides the table's own: a table of 10 rows ends at row 13.
      QCOMPARE(fields[2].toULongLong(), static_cast<qulonglong>(rows + 3));
    }
  }

  void screenshots_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1000x700") << QSize(1000, 700);
    QTest::newRow("1200x900") << QSize(1200, 900);
    QTest::newRow("1366x768") << QSize(1366, 768);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
  }

  void screenshots() {
    QFETCH(QSize, size);
    // QSize(1000, 700) gives "1000x700", which keeps the pictures of one size from overwriting
    // those of another.
    const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
    AppFixture f;
    f.window.resize(size);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.load(generate_sales(f.folder, 2000));
    save_screenshot(&f.window, "brevandt-loaded-" + suffix);

    QTest::mouseClick(f.find<QPushButton>("btn_check"), Qt::LeftButton);
    DataCheckDialog* dialog = f.data_check();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    save_screenshot(dialog, "brevandt-data-check-" + suffix);
    QTest::mouseClick(control<QPushButton>(*dialog, "btn_apply"), Qt::LeftButton);

    choose_every_role(f);
    QTest::mouseClick(f.find<QPushButton>("btn_analyze"), Qt::LeftButton);
    // Runs the event loop briefly, so that pending layout and painting are done before the picture
    // is taken.
    QTest::qWait(50);
    save_screenshot(&f.window, "brevandt-analysed-" + suffix);

    // Every page of the dashboard, then the side panel after a filter on one category.
    f.find<QTabWidget>("notebook")->setCurrentWidget(f.find<QWidget>("frame_dashboard"));
    QCOMPARE(f.find<QTabWidget>("dashboard_nb")->count(), 5);
    for (int page = 0; page < f.find<QTabWidget>("dashboard_nb")->count(); ++page) {
      f.find<QTabWidget>("dashboard_nb")->setCurrentIndex(page);
      QTest::qWait(50);
      // Pages are numbered from 1 in the file names: index 0 at the first size ends in
      // "page1-1000x700".
      save_screenshot(&f.window, QString("brevandt-dashboard-page%1-%2").arg(page + 1).arg(suffix));
    }
    QListView* categories = f.find<QListView>("category_listbox");
    // Goes through the selection model, so no mouse position is needed; ClearAndSelect leaves the
    // first category as the only one chosen.
    categories->selectionModel()->select(categories->model()->index(0, 0),
                                         QItemSelectionModel::ClearAndSelect);
    // The filter narrows the working table while the snapshot keeps more rows, so a smaller count
    // shows that it took effect.
    QVERIFY(f.session().working_table()->row_count() < f.snapshot()->row_count());
    QTest::qWait(50);
    save_screenshot(&f.window, "brevandt-dashboard-filtered-" + suffix);
    // The side panel is pictured with the main tab in front, after the filter was set on the
    // dashboard.
    f.find<QTabWidget>("notebook")->setCurrentWidget(f.find<QWidget>("frame_main"));
    QTest::qWait(50);
    save_screenshot(&f.window, "brevandt-side-panel-filtered-" + suffix);
  }
};

TRELMOR_QTEST(Journey);
#include "journey_test.moc"
