/*
 * Builds the program's window and keeps the log pane current. The constructor sets the title and
 * size, puts a tab widget with the settings and dashboard pages into the window, then has the
 * settings page filled and the chart style applied. log() writes to txt_log, which starts as null
 * and is not set by the constructor itself, so the pane must exist before a first line is logged.
 */
#include "desktop/app/trelmor_app.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCursor>

#include "desktop/app/chart_style.h"

namespace trelmor::desktop {

TrelmorApp::TrelmorApp(QMainWindow* main_window, UserDialogs& user_dialogs,
                       Facilities found_facilities, report::ReportCapabilities capabilities)
    : root(main_window),
      facilities(found_facilities),
      report_capabilities(capabilities),
      dialogs(user_dialogs) {
  root->setWindowTitle("Trelmor v6.91 (Enhanced Analysis)");
  root->resize(1200, 900);
  root->setMinimumSize(1000, 700);

  notebook = new QTabWidget(root);
  root->setCentralWidget(notebook);
  frame_main = new QWidget;
  frame_dashboard = new QWidget;
  frame_dashboard->setObjectName("frame_dashboard");
  notebook->addTab(frame_main, "Настройки и анализ");
  notebook->addTab(frame_dashboard, "Дашборд 📊");
  notebook->setCurrentIndex(0);

  _build_main_tab();
  apply_dashboard_chart_style();
}

void TrelmorApp::log(const QString& message) {
  // A cursor of its own inserts the text, so a selection the user made in the pane stays.
  QTextCursor end(txt_log->document());
  end.movePosition(QTextCursor::End);
  end.insertText(message + "\n");
  txt_log->verticalScrollBar()->setValue(txt_log->verticalScrollBar()->maximum());
  // Repaint and lay out now, but leave clicks and keys for after the operation.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string TrelmorApp::_get_single_sheet_description(const std::string& name) const {
  return analysis::get_single_sheet_description(name);
}

}  // namespace trelmor::desktop
