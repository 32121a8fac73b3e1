#include <QLabel>
#include <QMainWindow>
#include "desktop/intake/busy_cursor.h"

#include "desktop/app/trelmor_app.h"
#include "desktop/intake/data_check_dialog.h"

namespace trelmor::desktop {

void TrelmorApp::open_data_check() {
  if (!df) return;
  BusyCursor busy;
  auto* dialog = new DataCheckDialog(root, *df, dialogs, [this](size_t rows) {
    lbl_status->setText(QString("Очищено | %1 строк").arg(static_cast<qulonglong>(rows)));
    lbl_status->setStyleSheet("color: blue;");
  });
  data_check_dialog = dialog;
  // Modal, yet this returns at once: the dialog lives in the main event loop.
  dialog->show();
}

}  // namespace trelmor::desktop
