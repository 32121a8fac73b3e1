#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "desktop/app/trelmor_app.h"
#include "tests/desktop/scripted_dialogs.h"

namespace trelmor::desktop {

// One window with scripted dialogs and a scratch folder for input and report files.
struct AppFixture {
  explicit AppFixture(Facilities facilities = {}, report::ReportCapabilities capabilities = {})
      : app(&window, dialogs, facilities, capabilities) {}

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
    QTest::mouseClick(app.btn_load, Qt::LeftButton);
  }

  static void choose(QComboBox* picker, const QString& column) {
    const int index = picker->findText(column);
    if (index < 0) qFatal("no column %s", qPrintable(column));
    picker->setCurrentIndex(index);
  }

  QStringList log_lines() const {
    QStringList lines = app.txt_log->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  QTemporaryDir folder;
  QMainWindow window;
  ScriptedDialogs dialogs;
  TrelmorApp app;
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
