// The period calendar and the product search on the dashboard, driven with real mouse and
// key events through the window, as a user picks a day or looks for a product.
#include <QAccessible>
#include <QCalendarWidget>
#include <QCompleter>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

// Loads the small table, runs with a date, a category and a product, and shows the dashboard
// tab in a window on screen.
void run_on_screen(AppFixture& f) {
  f.window.resize(1366, 768);
  f.window.show();
  if (!QTest::qWaitForWindowExposed(&f.window)) qFatal("the window was not shown");
  f.load(f.write_file("sales.csv", kSmallSales));
  AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
  AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
  AppFixture::choose(f.find<QComboBox>("combo_date"), "Дата");
  AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
  f.click("btn_analyze");
  f.find<QTabWidget>("notebook")->setCurrentIndex(1);
}

// The cell of the calendar's day grid that shows `day` of the month on view.
QModelIndex day_cell(const QTableView* days, int day) {
  const QAbstractItemModel* model = days->model();
  for (int row = 0; row < model->rowCount(); ++row)
    for (int column = 0; column < model->columnCount(); ++column) {
      const QModelIndex index = model->index(row, column);
      if (model->data(index).toString() == QString::number(day)) return index;
    }
  qFatal("no day %d on view", day);
  return {};
}

// Types a text as keys with their characters, which QTest::keyClicks cannot do beyond ASCII.
void type(QWidget* widget, const QString& text) {
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

bool is_top_level_accessible(QObject* object) {
  QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
  for (int i = 0; i < app->childCount(); ++i)
    if (app->child(i) && app->child(i)->object() == object) return true;
  return false;
}

}  // namespace

class PeriodAndProduct : public QObject {
  Q_OBJECT

 private slots:
  void a_day_clicked_with_the_mouse_filters_the_period() {
    AppFixture f(dashboard::Facilities{true, true});
    run_on_screen(f);
    QTest::mouseClick(f.find<QToolButton>("filter_date_from_calendar"), Qt::LeftButton);
    QPointer<QDialog> popup = f.window.findChild<QDialog*>("filter_calendar_popup");
    QVERIFY(popup && popup->isVisible());
    // A screen reader finds the calendar as a named window of the program.
    QCOMPARE(popup->accessibleName(), QString("Календарь: начало периода"));
    QVERIFY(is_top_level_accessible(popup));
    // The data ends on 2024-03-28: the calendar opens at March 2024.
    auto* days = popup->findChild<QTableView*>();
    QVERIFY(days != nullptr);
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {},
                      days->visualRect(day_cell(days, 15)).center());
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(f.find<QLineEdit>("filter_date_from")->text(), QString("2024-03-15"));
    // Only the row of 2024-03-28 is on or after the 15th.
    QTRY_COMPARE(f.session().working_table()->row_count(), size_t{1});
    QVERIFY(f.window.isVisible());
  }

  // The open calendar and the narrowed product list over the window, at the screen sizes
  // the window is made for, for a person to look at.
  void screenshots_of_the_open_pickers() {
    for (const QSize size : {QSize(1000, 700), QSize(1366, 768), QSize(1920, 1080)}) {
      AppFixture f(dashboard::Facilities{true, true});
      run_on_screen(f);
      f.window.resize(size);
      QTest::mouseClick(f.find<QToolButton>("filter_date_from_calendar"), Qt::LeftButton);
      auto* popup = f.window.findChild<QDialog*>("filter_calendar_popup");
      QVERIFY(popup != nullptr);
      // The calendar lies on the screen below its entry, within the window.
      const QRect on_screen(popup->mapToGlobal(QPoint(0, 0)), popup->size());
      QVERIFY(QRect(f.window.mapToGlobal(QPoint(0, 0)), f.window.size()).contains(on_screen));
      QImage shot = f.window.grab().toImage();
      QPainter(&shot).drawImage(f.window.mapFromGlobal(on_screen.topLeft()),
                                popup->grab().toImage());
      QDir().mkpath(TRELMOR_SCREENSHOT_DIR);
      const QString name = QString("%1/calendar-%2x%3.png")
                               .arg(TRELMOR_SCREENSHOT_DIR)
                               .arg(size.width())
                               .arg(size.height());
      QVERIFY(shot.save(name));
      QTest::keyClick(popup->findChild<QCalendarWidget*>(), Qt::Key_Escape);
    }
  }

  void esc_closes_the_calendar_without_a_filter() {
    AppFixture f(dashboard::Facilities{true, true});
    run_on_screen(f);
    QTest::mouseClick(f.find<QToolButton>("filter_date_to_calendar"), Qt::LeftButton);
    QPointer<QDialog> popup = f.window.findChild<QDialog*>("filter_calendar_popup");
    QVERIFY(popup);
    QCOMPARE(popup->accessibleName(), QString("Календарь: конец периода"));
    QTest::keyClick(popup->findChild<QCalendarWidget*>(), Qt::Key_Escape);
    QTRY_VERIFY(popup.isNull());
    QVERIFY(f.find<QLineEdit>("filter_date_to")->text().isEmpty());
    QCOMPARE(f.session().working_table()->row_count(), size_t{6});
  }

  // Typing a part of a name narrows the list to the products containing it, in any case;
  // picking one filters as choosing it in the list does.
  void typing_part_of_a_name_finds_the_product() {
    AppFixture f;
    run_on_screen(f);
    auto* box = f.find<QComboBox>("filter_product");
    QVERIFY(box->isEditable());
    box->setFocus();
    box->lineEdit()->clear();
    type(box->lineEdit(), "ЛЕ");
    QCompleter* completer = box->completer();
    QTRY_VERIFY(completer->popup()->isVisible());
    QStringList shown;
    for (int i = 0; i < completer->completionModel()->rowCount(); ++i)
      shown << completer->completionModel()->index(i, 0).data().toString();
    QCOMPARE(shown, QStringList{"Хлеб"});
    QTest::keyClick(completer->popup(), Qt::Key_Down);
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    QTRY_COMPARE(f.session().working_table()->row_count(), size_t{2});
    QCOMPARE(box->currentText(), QString("Хлеб"));
    // A text that names no product chooses nothing and goes back to the chosen product.
    box->lineEdit()->selectAll();
    type(box->lineEdit(), "нет такого");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QCOMPARE(f.session().working_table()->row_count(), size_t{2});
    f.find<QListView>("category_listbox")->setFocus();
    QTRY_COMPARE(box->lineEdit()->text(), QString("Хлеб"));
    // "Все" brings every row back.
    box->setFocus();
    box->lineEdit()->selectAll();
    type(box->lineEdit(), "Все");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(f.session().working_table()->row_count(), size_t{6});
    // A click of the mouse on a found product chooses it too.
    box->lineEdit()->selectAll();
    type(box->lineEdit(), "ай");
    QTRY_VERIFY(completer->popup()->isVisible());
    auto* found = completer->popup();
    const QModelIndex tea = found->model()->index(0, 0);
    QCOMPARE(tea.data().toString(), QString("Чай"));
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, found->visualRect(tea).center());
    QTRY_COMPARE(f.session().working_table()->row_count(), size_t{2});
    QCOMPARE(box->currentText(), QString("Чай"));
  }
};

TRELMOR_QTEST(PeriodAndProduct);
#include "period_and_product_test.moc"
