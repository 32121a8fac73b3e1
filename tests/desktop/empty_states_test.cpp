// The window never shows an empty or partial picture without a word: rows without a readable
// date are counted on the filter panel, filters that leave no row give one notice, and the
// side panel says when it has no data or nothing to compare with. Screenshots of these states
// at 1366 x 768 land in the build folder for a look.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "desktop/dashboard/view/filter_panel_view.h"
#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor;
using namespace trelmor::desktop;

namespace {

// The small sales table with two more rows whose dates cannot be read.
const QByteArray kSalesWithUndated = kSmallSales +
                                     "скоро,Еда,Север,Сыр,30,1,20,30\n"
                                     ",Напитки,Юг,Чай,10,2,6,20\n";

// The window with the given main tab in front, once it is laid out.
void save_screenshot(AppFixture& f, int tab, const QString& name) {
  f.find<QTabWidget>("notebook")->setCurrentIndex(tab);
  QTest::qWait(50);
  QDir().mkpath(TRELMOR_SCREENSHOT_DIR);
  const QString path = QString(TRELMOR_SCREENSHOT_DIR) + "/" + name + ".png";
  QVERIFY2(f.window.grab().save(path), qPrintable(path));
}

// Every role but the second category, sum mode, no option ticked: the date column stays as
// the file gave it, undated rows included.
void run_plain(AppFixture& f) {
  AppFixture::choose(f.find<QComboBox>("combo_cat"), "Категория");
  AppFixture::choose(f.find<QComboBox>("combo_label"), "Товар");
  AppFixture::choose(f.find<QComboBox>("combo_date"), "Дата");
  AppFixture::choose(f.find<QComboBox>("combo_cost"), "Себестоимость");
  AppFixture::choose(f.find<QComboBox>("combo_param1"), "Сумма");
  for (QCheckBox* check : f.option_checks()) check->setChecked(false);
  f.click("btn_analyze");
}

QStringList label_texts(const QWidget* root) {
  QStringList texts;
  for (const QLabel* label : root->findChildren<QLabel*>())
    if (!label->isHidden()) texts << label->text();
  return texts;
}

void apply_period_from(AppFixture& f, const QString& from) {
  auto* entry = f.find<QLineEdit>("filter_date_from");
  entry->setText(from);
  QTest::keyClick(entry, Qt::Key_Return);
}

}  // namespace

class EmptyStates : public QObject {
  Q_OBJECT
 private slots:
  void undated_rows_no_rows_and_nothing_to_compare() {
    AppFixture f;
    f.window.resize(1366, 768);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.load(f.write_file("sales.csv", kSalesWithUndated));
    run_plain(f);
    auto* tabs = f.find<QTabWidget>("notebook");
    const auto* rows = f.find<QLabel>("rows_shown");
    QCOMPARE(rows->text(), QString("Показано 8 из 8 строк\n"
                                   "без читаемой даты: 2 — не входят в «Динамику» и сводку"));
    save_screenshot(f, 1, "dashboard_rows_without_date");

    // Every dated row lies in the last twelve months: nothing to compare with.
    QWidget* side = f.find<QWidget>("dashboard_side");
    QStringList texts = label_texts(side);
    QVERIFY2(texts.contains("нет данных за предыдущие 12 мес"), qPrintable(texts.join('|')));
    QVERIFY(!texts.join('|').contains("+0.0%"));
    save_screenshot(f, 0, "side_panel_nothing_to_compare");

    // A period after every row.
    tabs->setCurrentIndex(1);
    apply_period_from(f, "2030-01-01");
    QCOMPARE(rows->text(), QString("Показано 0 из 8 строк"));
    auto* pages = f.find<QTabWidget>("dashboard_nb");
    QCOMPARE(pages->count(), 1);
    const QStringList notice = label_texts(pages);
    QCOMPARE(notice.size(), 1);
    QVERIFY(notice.front().startsWith("Нет строк, подходящих под выбранные фильтры."));
    QVERIFY(notice.front().contains("«❌ Сброс»"));
    save_screenshot(f, 1, "dashboard_no_matching_rows");

    texts = label_texts(side);
    QVERIFY(texts.contains("Нет данных"));
    QVERIFY(texts.contains("Нет данных: не осталось ни одной строки"));
    for (const QString& text : texts)
      QVERIFY2(!text.contains("▲") && text != "0", qPrintable(text));
    save_screenshot(f, 0, "side_panel_no_data");

    // The reset is the way back.
    tabs->setCurrentIndex(1);
    for (QPushButton* button : f.find<QWidget>("filter_panel")->findChildren<QPushButton*>())
      if (button->text() == "❌ Сброс") QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(pages->count() > 1);
    QCOMPARE(rows->text().section('\n', 0, 0), QString("Показано 8 из 8 строк"));
  }
};

TRELMOR_QTEST(EmptyStates);
#include "empty_states_test.moc"
