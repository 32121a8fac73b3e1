#pragma once

#include <QDialog>
#include <functional>

#include "common/table/table.h"
#include "desktop/intake/data_repair.h"

class QButtonGroup;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace trelmor::desktop {

class UserDialogs;

// The data check dialog: a report of every column's storage type, missing and negative cells,
// and a panel that repairs missing and negative values of the working table in place.
class DataCheckDialog : public QDialog {
  Q_OBJECT

 public:
  // `on_repaired` receives the row count of the repaired table.
  DataCheckDialog(QWidget* parent, Table& working_table, UserDialogs& dialogs,
                  std::function<void(size_t rows)> on_repaired);

  // Repairs the working table by the two chosen modes, reports the count of negative values
  // changed and closes the dialog.
  void run_fix();

  MissingRepair nan_mode() const;
  NegativeRepair neg_mode() const;

  QPlainTextEdit* report = nullptr;
  QRadioButton* nan_zero = nullptr;
  QRadioButton* nan_mean = nullptr;
  QRadioButton* nan_drop = nullptr;
  QRadioButton* neg_abs = nullptr;
  QRadioButton* neg_zero = nullptr;
  QPushButton* btn_apply = nullptr;

 private:
  QWidget* build_repair_panel();

  Table& table_;
  UserDialogs& dialogs_;
  std::function<void(size_t)> on_repaired_;
};

}  // namespace trelmor::desktop
