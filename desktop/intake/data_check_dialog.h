#pragma once

#include <QDialog>

#include "desktop/workbench/data_repair.h"

class QButtonGroup;
class QRadioButton;

namespace trelmor::desktop {

class UserDialogs;

// The data check dialog: a report of every column's storage type, missing and negative cells,
// and a panel that asks for the repair of missing and negative values by the two chosen
// modes. The controls carry object names ("report", "nan_mean", "neg_zero", "btn_apply", ...).
class DataCheckDialog : public QDialog {
  Q_OBJECT

 public:
  DataCheckDialog(QWidget* parent, const QString& column_report, UserDialogs& dialogs);

  // After the repair asked for: reports the count of negative values changed and closes.
  void finish_repair(size_t fixed);

 signals:
  void repair_requested(trelmor::workbench::MissingRepair missing,
                        trelmor::workbench::NegativeRepair negative);

 private:
  QWidget* build_repair_panel();
  void run_fix();
  workbench::MissingRepair nan_mode() const;
  workbench::NegativeRepair neg_mode() const;

  QRadioButton* nan_mean_ = nullptr;
  QRadioButton* nan_drop_ = nullptr;
  QRadioButton* neg_zero_ = nullptr;
  UserDialogs& dialogs_;
};

}  // namespace trelmor::desktop
