#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include "desktop/app/main_window.h"
#include "desktop/app/settings_tab.h"
#include "desktop/intake/data_check_dialog.h"
#include "tests/desktop/scripted_dialogs.h"

namespace trelmor::desktop {

// A control of the window by its object name, as tests and accessibility tools find it.
template <class Control = QWidget>
Control* control(const QObject& window, const QString& name) {
  auto* found = window.findChild<Control*>(name);
  if (found == nullptr) qFatal("no control %s", qPrintable(name));
  return found;
}

// One window with scripted dialogs and a scratch folder for input and report files.
struct AppFixture {
  explicit AppFixture(dashboard::Facilities facilities = {},
                      report::ReportCapabilities capabilities = {})
      : window(dialogs, facilities, capabilities) {}

  template <class Control = QWidget>
  Control* find(const QString& name) const {
    return control<Control>(window, name);
  }
  const workbench::WorkbenchSession& session() const { return window.session(); }
  // The run's snapshot, absent before the first dashboard build.
  const Table* snapshot() const {
    return session().dashboard() ? &session().dashboard()->snapshot() : nullptr;
  }
  // The analysis options' check buttons, in the settings tab's order.
  QList<QCheckBox*> option_checks() const {
    return window.findChildren<QCheckBox*>(QRegularExpression("^chk_vars\\."));
  }
  // The sales-measure mode the settings tab would run with: "sum" or "calc".
  QString calc_mode() const {
    const bool calc = find<SettingsTab>("frame_main")->request().mode == analysis::CalcMode::Calc;
    return calc ? "calc" : "sum";
  }
  // The open data check dialog, or nullptr.
  DataCheckDialog* data_check() const { return window.findChild<DataCheckDialog*>(); }

  // Runs an operation of the window as its signal would, also one whose control is disabled.
  void invoke(const char* slot) {
    if (!QMetaObject::invokeMethod(&window, slot)) qFatal("no slot %s", slot);
  }
  void click(const QString& button) const {
    QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton);
  }

  QString write_file(const QString& name, const QByteArray& bytes) const {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
    return path;
  }

  // Presses "📁 Выбрать файл" and answers the open dialog with `path`.
  void load(const QString& path) {
    dialogs.open_answers << path;
    click("btn_load");
  }

  static void choose(QComboBox* picker, const QString& column) {
    const int index = picker->findText(column);
    if (index < 0) qFatal("no column %s", qPrintable(column));
    picker->setCurrentIndex(index);
  }

  QStringList log_lines() const {
    QStringList lines = find<QPlainTextEdit>("txt_log")->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  QTemporaryDir folder;
  ScriptedDialogs dialogs;
  MainWindow window;
};

// A small sales table: sum mode with "Сумма", calc mode with "Цена" × "Количество".
inline const QByteArray kSmallSales =
    "Дата,Категория,Регион,Товар,Цена,Количество,Себестоимость,Сумма\n"
    "2024-01-05,Напитки,Север,Чай,10,3,6,30\n"
    "2024-01-20,Напитки,Юг,Кофе,20,1,12,20\n"
    "2024-02-03,Еда,Север,Хлеб,5,4,3,20\n"
    "2024-02-17,Еда,Юг,Сыр,30,2,20,60\n"
    "2024-03-09,Напитки,Север,Чай,10,5,6,50\n"
    "2024-03-28,Еда,Юг,Хлеб,5,6,3,30\n";

}  // namespace trelmor::desktop
