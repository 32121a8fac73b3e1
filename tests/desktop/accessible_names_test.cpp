// What assistive technology reads of the window's controls.
#include <QAccessible>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor::desktop;

namespace {

QAccessibleInterface* accessible(QWidget* widget) {
  QAccessibleInterface* found = QAccessible::queryAccessibleInterface(widget);
  if (found == nullptr) qFatal("no accessible interface for %s", qPrintable(widget->objectName()));
  return found;
}

}  // namespace

class AccessibleNames : public QObject {
  Q_OBJECT

 private slots:
  // Each control by object name, with the name and description a screen reader announces
  // after a load and with the data check open.
  void controls_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("file status") << "lbl_status"
                                 << "sales.csv | 6 строк"
                                 << "Статус файла";
    QTest::newRow("hidden second measure picker") << "combo_param2"
                                                  << "Прибыль (опц.):"
                                                  << "";
    QTest::newRow("hidden second measure caption") << "lbl_param2"
                                                   << "Прибыль (опц.):"
                                                   << "";
    QTest::newRow("missing values group") << "nan_group"
                                          << "Пустые (NaN)"
                                          << "";
    QTest::newRow("negative values group") << "neg_group"
                                           << "Отрицательные"
                                           << "";
    QTest::newRow("separator") << "columns_separator"
                               << ""
                               << "";
  }

  void controls() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    f.invoke("open_data_check");
    QVERIFY(f.data_check() != nullptr);
    QAccessibleInterface* shown = accessible(f.find(control));
    QCOMPARE(shown->text(QAccessible::Name), name);
    QCOMPARE(shown->text(QAccessible::Description), description);
    f.data_check()->close();
  }

  // The status label's name follows what it shows; the line between the pickers and the mode
  // buttons is a separator, not a frame.
  void status_name_and_separator_role() {
    AppFixture f;
    QCOMPARE(accessible(f.find("lbl_status"))->text(QAccessible::Name), QString("Файл не выбран"));
    f.load(f.write_file("other.csv", "a,b\n1,2\n"));
    QCOMPARE(accessible(f.find("lbl_status"))->text(QAccessible::Name),
             QString("other.csv | 1 строк"));
    QCOMPARE(accessible(f.find("columns_separator"))->role(), QAccessible::Separator);
  }

  // The two "Заменить на 0" buttons sit in differently named groups.
  void the_two_zero_buttons_differ_by_group() {
    AppFixture f;
    f.load(f.write_file("sales.csv", kSmallSales));
    f.invoke("open_data_check");
    QStringList groups;
    for (const char* button : {"nan_zero", "neg_zero"}) {
      QAccessibleInterface* zero = accessible(f.find(button));
      QCOMPARE(zero->text(QAccessible::Name), QString("Заменить на 0"));
      groups << zero->parent()->text(QAccessible::Name);
    }
    QCOMPARE(groups, (QStringList{"Пустые (NaN)", "Отрицательные"}));
    f.data_check()->close();
  }
};

TRELMOR_QTEST(AccessibleNames);
#include "accessible_names_test.moc"
