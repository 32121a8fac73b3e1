// The window's keys and dropped files.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor::desktop;

namespace {

// Drops `path` on the window as a file manager would; whether the window took the drag.
bool drop_file(QWidget& window, const QString& path) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(path)});
  const QPointF middle(window.width() / 2.0, window.height() / 2.0);
  QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  return true;
}

// What a load leaves on show: the status label, the first picker's items and the boxes.
QStringList shown_after_load(const AppFixture& f) {
  QStringList shown{f.find<QLabel>("lbl_status")->text()};
  const auto* picker = f.find<QComboBox>("combo_cat");
  for (int i = 0; i < picker->count(); ++i) shown << picker->itemText(i);
  for (const ShownBox& b : f.dialogs.boxes) shown << b.kind + "|" + b.title + "|" + b.text;
  return shown;
}

}  // namespace

class KeyboardAndFiles : public QObject {
  Q_OBJECT

 private slots:
  // A dropped table file loads as the same file chosen through the load button does, its
  // failures included.
  void a_dropped_file_loads_as_a_chosen_one_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    QTest::newRow("csv") << "sales.csv" << kSmallSales << true;
    QTest::newRow("xlsx") << TRELMOR_TEST_DATA "/xlsx/layout.xlsx" << QByteArray() << true;
    QTest::newRow("damaged xlsx") << "broken.xlsx" << QByteArray("PK\x03\x04 not a workbook")
                                  << false;
  }

  void a_dropped_file_loads_as_a_chosen_one() {
    QFETCH(QString, source);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    AppFixture dropped;
    AppFixture chosen;
    const QString path = bytes.isEmpty() ? source : dropped.write_file(source, bytes);
    QVERIFY(drop_file(dropped.window, path));
    chosen.load(path);
    QCOMPARE(shown_after_load(dropped), shown_after_load(chosen));
    QCOMPARE(dropped.session().working_table() != nullptr, loads);
    if (loads) {
      QCOMPARE(dropped.session().working_table()->row_count(),
               chosen.session().working_table()->row_count());
      QVERIFY(dropped.find<QPushButton>("btn_analyze")->isEnabled());
    } else {
      QCOMPARE(dropped.dialogs.boxes.size(), size_t{1});
      QCOMPARE(dropped.dialogs.boxes[0].kind, QString("error"));
    }
  }

  void other_drops_are_refused() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    QVERIFY(!drop_file(f.window, f.write_file("notes.txt", "x,y\n1,2\n")));
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(f.folder.filePath("a.csv")),
                 QUrl::fromLocalFile(f.folder.filePath("b.csv"))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &two, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&f.window, &enter);
    QVERIFY(!enter.isAccepted());
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("sales.csv | 6 строк"));
  }

  // Each key presses its button: the open dialog, the run and the save dialog follow, and a
  // key whose button is still disabled does nothing.
  void shortcuts_press_their_buttons() {
    AppFixture f;
    f.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    const QList<QAction*> keys = f.window.actions();
    const auto key_of = [&keys](const QString& button) {
      for (QAction* action : keys)
        if (action->objectName() == button + ".shortcut") return action->shortcut();
      return QKeySequence();
    };
    QCOMPARE(key_of("btn_load"), QKeySequence(QKeySequence::Open));
    QCOMPARE(key_of("btn_analyze"), QKeySequence(Qt::Key_F5));
    QCOMPARE(key_of("btn_export"), QKeySequence(QKeySequence::Save));
    for (const char* button : {"btn_load", "btn_analyze", "btn_export"})
      QVERIFY(f.find<QPushButton>(button)->toolTip().contains(
          key_of(button).toString(QKeySequence::NativeText)));

    QTest::keyClick(&f.window, Qt::Key_F5);  // no table yet: nothing happens
    QVERIFY(f.dialogs.boxes.empty());
    f.dialogs.open_answers << f.write_file("sales.csv", kSmallSales);
    QTest::keyClick(&f.window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.find<QLabel>("lbl_status")->text(), QString("sales.csv | 6 строк"));

    AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
    QTest::keyClick(&f.window, Qt::Key_F5);
    QVERIFY(!f.session().results().empty());

    // The dashboard tab has the focus now; the save key works from there too.
    f.find<QTabWidget>("notebook")->setCurrentIndex(1);
    QTest::keyClick(&f.window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs.save_title, QString("Сохранить расширенный отчёт"));
    QCOMPARE(f.dialogs.save_suggestion, QString("sales_отчёт.xlsx"));
  }
};

TRELMOR_QTEST(KeyboardAndFiles);
#include "keyboard_and_files_test.moc"
