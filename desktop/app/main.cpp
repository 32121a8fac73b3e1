// brevandt: the desktop workbench for sales tables.
#include <QApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

#include "common/io/xls_reader_mode.h"
#include "common/memory/large_buffers.h"
#include "desktop/app/app_icon.h"
#include "desktop/app/facilities.h"
#include "desktop/app/main_window.h"
#include "desktop/app/qt_translations.h"
#include "desktop/intake/user_dialogs.h"

namespace {

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Library warnings (layout, fonts, platform plugins) are not for the user; failures still are.
void drop_warnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  if (!has_display()) {
    std::fprintf(stderr,
                 "brevandt needs a desktop session: no display found (DISPLAY and "
                 "WAYLAND_DISPLAY are not set).\n");
    return 1;
  }
  trelmor::keep_large_buffers_for_reuse();
  qInstallMessageHandler(drop_warnings);
  const trelmor::dashboard::Facilities facilities = trelmor::desktop::detect_facilities();

  // The program reads no arguments; Qt gets only the program name.
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  (void)argc;
  QApplication::setApplicationName("brevandt");
  QApplication::setDesktopFileName("brevandt");
  QApplication::setWindowIcon(trelmor::desktop::app_icon());
  // Qt's own dialogs, buttons, menus and the calendar speak the program's language.
  trelmor::desktop::load_qt_translations(application);

  trelmor::desktop::QtUserDialogs dialogs;
  trelmor::desktop::MainWindow window(dialogs, facilities);
  window.showMaximized();
  return QApplication::exec();
}
