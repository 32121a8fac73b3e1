// The sales-measure mode switch and the settings column.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QGridLayout>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

#include "tests/desktop/app_fixture.h"
#include "tests/support/qtest_registry.h"

using namespace trelmor::desktop;

// The tests work at two levels: some drive a whole window through AppFixture, others build a bare
// SettingsTab and watch its signals or its request, with no session behind it.
class SettingsTabTest : public QObject {
  Q_OBJECT

 private slots:
  // Which button is clicked first, and the captions each click leaves.
  void mode_switch_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Sum is the starting mode, so this click changes no button state. The second picker must be
    // revealed all the same, which a handler tied to state changes alone would miss.
    QTest::newRow("sum, already chosen") << QStringList{"sum"} << "sum"
                                         << "Сумма продаж:"
                                         << "Прибыль (опц.):";
    QTest::newRow("calc") << QStringList{"calc"} << "calc"
                          << "Цена за единицу:"
                          << "Количество:";
    QTest::newRow("calc then sum") << QStringList{"calc", "sum"} << "sum"
                                   << "Сумма продаж:"
                                   << "Прибыль (опц.):";
    // The repeated calc click lands on a button that is already checked and must leave the
    // captions and both choices as they were.
    QTest::newRow("sum then calc") << QStringList{"sum", "calc", "calc"} << "calc"
                                   << "Цена за единицу:"
                                   << "Количество:";
  }

  void mode_switch() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, mode);
    QFETCH(QString, first);
    QFETCH(QString, second);
    AppFixture f;
    // isVisible is true just for widgets whose ancestors are shown too, so without this call the
    // visibility checks below would fail whatever the tab did.
    f.window.show();
    f.load(f.write_file("sales.csv", kSmallSales));
    AppFixture::choose(f.find<QComboBox>("combo_param1"), "Цена");
    QVERIFY(!f.find<QComboBox>("combo_param2")->isVisible());
    for (const QString& click : clicks) {
      QTest::mouseClick(
          click == "sum" ? f.find<QRadioButton>("radio_sum") : f.find<QRadioButton>("radio_calc"),
          Qt::LeftButton);
      // Row 8 appears on the first click and stays.
      QVERIFY(f.find<QComboBox>("combo_param2")->isVisible());
      QVERIFY(f.find<QLabel>("lbl_param2")->isVisible());
      QVERIFY(f.find<QComboBox>("combo_param2")->isEnabled());
      // The choice is made once, after the first click reveals the picker. Later clicks find it
      // set and skip this, so the last check proves that switching kept it rather than that it was
      // chosen again.
      if (f.find<QComboBox>("combo_param2")->currentIndex() < 0)
        AppFixture::choose(f.find<QComboBox>("combo_param2"), "Количество");
    }
    QCOMPARE(f.calc_mode(), mode);
    QCOMPARE(f.find<QLabel>("lbl_param1")->text(), first);
    QCOMPARE(f.find<QLabel>("lbl_param2")->text(), second);
    QCOMPARE(f.find<QComboBox>("combo_param1")->accessibleName(), first);
    QCOMPARE(f.find<QComboBox>("combo_param2")->accessibleName(), second);
    // indexOf gives -1 for a widget that is not in the layout. Starting row and column at -1 keeps
    // such a miss from passing for a real position.
    int row = -1, column = -1, row_span = 0, column_span = 0;
    f.find<QGridLayout>("columns_grid")
        ->getItemPosition(
            f.find<QGridLayout>("columns_grid")->indexOf(f.find<QComboBox>("combo_param2")), &row,
            &column, &row_span, &column_span);
    QCOMPARE(row, 8);
    QCOMPARE(column, 1);
    // Choices survive every switch.
    QCOMPARE(f.find<QComboBox>("combo_param1")->currentText(), QString("Цена"));
    QCOMPARE(f.find<QComboBox>("combo_param2")->currentText(), QString("Количество"));
  }

  // The tab runs nothing itself: each button asks by its own signal, and only once enabled.
  void the_buttons_ask_by_their_signals() {
    SettingsTab tab;
    const char* buttons[] = {"btn_load", "btn_load_query", "btn_check", "btn_analyze",
                             "btn_export"};
    QSignalSpy load(&tab, &SettingsTab::load_requested);
    QSignalSpy load_query(&tab, &SettingsTab::load_query_requested);
    QSignalSpy check(&tab, &SettingsTab::check_requested);
    QSignalSpy analyze(&tab, &SettingsTab::analyze_requested);
    QSignalSpy export_(&tab, &SettingsTab::export_requested);
    // Reads the spies by reference, so each call gives the running totals in the order of the
    // buttons above, and each comparison covers the signals that must stay silent as well.
    const auto counts = [&] {
      return QList<qsizetype>{load.count(), load_query.count(), check.count(), analyze.count(),
                              export_.count()};
    };
    const auto click_all = [&] {
      for (const char* name : buttons)
        QTest::mouseClick(control<QPushButton>(tab, name), Qt::LeftButton);
    };
    // A disabled button swallows the click. In this first round just the two load buttons are
    // enabled, so the other three spies stay at zero.
    click_all();
    QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 0, 0}));
    tab.enable_table_actions();
    click_all();
    // Totals add up over the rounds: load has now had two clicks, check and analyze one that
    // counted, and export none, because enabling the table actions must not enable export.
    QCOMPARE(counts(), (QList<qsizetype>{2, 2, 1, 1, 0}));
    tab.enable_export();
    click_all();
    QCOMPARE(counts(), (QList<qsizetype>{3, 3, 2, 2, 1}));
  }

  // The request reads the pickers, the mode and the options as the tab shows them.
  void the_request_follows_the_controls() {
    SettingsTab tab;
    // The pickers offer nothing until they are given columns, so this has to come before the
    // choices.
    tab.show_columns({"Цена", "Количество", "Товар"});
    AppFixture::choose(control<QComboBox>(tab, "combo_label"), "Товар");
    AppFixture::choose(control<QComboBox>(tab, "combo_param1"), "Цена");
    AppFixture::choose(control<QComboBox>(tab, "combo_param2"), "Количество");
    // One option is switched off and the rest left alone, so the checks on Forecast and Finance
    // show that the request carries each box by itself.
    control<QCheckBox>(tab, "chk_vars.forecast")->setChecked(false);
    trelmor::analysis::AnalysisRequest request = tab.request();
    QCOMPARE(request.mode, trelmor::analysis::CalcMode::Sum);
    QCOMPARE(request.roles.product, std::string("Товар"));
    QCOMPARE(request.roles.sales_or_price, std::string("Цена"));
    QVERIFY(request.roles.quantity.empty());  // counts in calc mode only
    // Nothing was chosen for the category, and an unchosen picker gives an empty name.
    QVERIFY(request.roles.category.empty());
    QVERIFY(!request.options.on(trelmor::analysis::AnalysisOption::Forecast));
    QVERIFY(request.options.on(trelmor::analysis::AnalysisOption::Finance));
    QTest::mouseClick(control<QRadioButton>(tab, "radio_calc"), Qt::LeftButton);
    // The request is a value taken at the time of the call, so it is asked for again after the
    // mode change. The quantity chosen back in sum mode now comes through without being chosen
    // anew.
    request = tab.request();
    QCOMPARE(request.mode, trelmor::analysis::CalcMode::Calc);
    QCOMPARE(request.roles.quantity, std::string("Количество"));
  }

  // The mode follows the buttons' state whatever changed it, not only a mouse click.
  void mode_follows_the_state_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("program") << "setChecked";
    QTest::newRow("keyboard") << "space";
    QTest::newRow("assistive tool") << "accessible action";
  }

  void mode_follows_the_state() {
    QFETCH(QString, how);
    AppFixture f;
    f.window.show();
    // A widget gets the keyboard focus just when its window is active, so the Space case depends
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto* calc = f.find<QRadioButton>("radio_calc");
    if (how == "setChecked") {
      calc->setChecked(true);
    } else if (how == "space") {
      calc->setFocus();
      // Space on a focused radio button checks it, with no mouse event involved.
      QTest::keyClick(calc, Qt::Key_Space);
    } else {
      // The route an assistive tool takes: it finds the accessible object of the widget and runs
      // one of its named actions. The null check comes first because a widget may have no such
      // interface.
      QAccessibleInterface* button = QAccessible::queryAccessibleInterface(calc);
      QVERIFY(button && button->actionInterface());
      // A radio button offers "Toggle"; what a screen reader's activation runs.
      const QStringList actions = button->actionInterface()->actionNames();
      QVERIFY(actions.contains(QAccessibleActionInterface::toggleAction()));
      button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    }
    QVERIFY(calc->isChecked());
    QCOMPARE(f.calc_mode(), QString("calc"));
    QCOMPARE(f.find<QLabel>("lbl_param2")->text(), QString("Количество:"));
    QVERIFY(f.find<QComboBox>("combo_param2")->isEnabled());

    // The way back is checked as well: checking one radio button unchecks the other of its group,
    // and the mode and the caption must follow that too.
    f.find<QRadioButton>("radio_sum")->setChecked(true);
    QCOMPARE(f.calc_mode(), QString("sum"));
    QCOMPARE(f.find<QLabel>("lbl_param1")->text(), QString("Сумма продаж:"));
  }

  // A wheel step over a picker without focus leaves the choice and passes on; once the picker
  // has the focus, the wheel is its own.
  void the_wheel_changes_only_a_focused_picker() {
    AppFixture f;
    f.window.resize(1000, 700);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.load(f.write_file("sales.csv", kSmallSales));
    auto* picker = f.find<QComboBox>("combo_date");
    // The third of the eight columns, so a wheel step either way has an entry to move to. From the
    // last entry a downward step would change nothing and the final check would fail.
    AppFixture::choose(picker, "Регион");
    // A combo box has WheelFocus by default, under which the wheel itself gives it the focus.
    // StrongFocus leaves that to Tab and click, and the rest of the test relies on it.
    QCOMPARE(picker->focusPolicy(), Qt::StrongFocus);
    // One wheel step over the picker; whether the picker kept it (an unaccepted step goes on
    // to the scroll area).
    const auto wheel = [picker] {
      const QPointF inside(picker->width() / 2.0, picker->height() / 2.0);
      // Wheel angles come in eighths of a degree, so 120 is the usual 15-degree notch; the minus
      // sign turns it towards the user, which moves a combo box to its next entry.
      QWheelEvent step(inside, picker->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
      // sendEvent delivers before it returns, so the event can live on the stack and its accepted
      // flag can be read straight after.
      QApplication::sendEvent(picker, &step);
      return step.isAccepted();
    };
    QVERIFY(!wheel());
    QCOMPARE(picker->currentText(), QString("Регион"));
    // The step must not have given the picker the focus either, or the next step would change the
    // choice.
    QVERIFY(!picker->hasFocus());

    picker->setFocus();
    QVERIFY(picker->hasFocus());
    QVERIFY(wheel());
    QVERIFY(picker->currentText() != QString("Регион"));
  }

  void the_side_panel_takes_at_most_1300_pixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1200x900") << QSize(1200, 900);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
    QTest::newRow("2800x1000") << QSize(2800, 1000);
  }

  void the_side_panel_takes_at_most_1300_pixels() {
    QFETCH(QSize, size);
    AppFixture f;
    f.window.resize(size);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const int page = f.find<QWidget>("frame_main")->width();
    const int natural = f.find<QScrollArea>("settings_column")->minimumWidth();
    // The column gets its minimum width first and the panel takes the rest, up to the cap. With a
    // column that needs 500, a page of 1200 would leave the panel 700, while a page of 2800 would
    // leave 2300 and the panel would stop at 1300.
    QCOMPARE(f.find<QFrame>("dashboard_side")->width(), std::min(1300, page - natural));
    // The two widths add up to the page, so beyond the cap the extra width goes to the column and
    // no gap or overlap appears.
    QCOMPARE(
        f.find<QScrollArea>("settings_column")->width() + f.find<QFrame>("dashboard_side")->width(),
        page);
  }

  void the_column_scrolls_when_the_window_is_low() {
    AppFixture f;
    // The smallest size the window allows, so this is the tightest fit a user can reach.
    f.window.resize(1000, 700);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QScrollBar* bar = f.find<QScrollArea>("settings_column")->verticalScrollBar();
    // A maximum above zero means that the content is taller than the view.
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QCOMPARE(bar->value(), bar->maximum());
    // A zero maximum means that nothing is cut off sideways, so the vertical bar alone reaches
    // every setting.
    QCOMPARE(f.find<QScrollArea>("settings_column")->horizontalScrollBar()->maximum(), 0);
  }
};

TRELMOR_QTEST(SettingsTabTest);
#include "settings_tab_test.moc"
