/*
 * Builds a modal window with a read-only column report above two groups of radio buttons and an
 * apply button. Pressing the button turns the checked choices into repair modes and emits them as
 * repair_requested; the repair itself is left to whoever listens. The dialog then stays open until
 * finish_repair is called, which reports the count and closes it.
 */
#include "desktop/intake/data_check_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/intake/fonts.h"
#include "desktop/intake/user_dialogs.h"

namespace trelmor::desktop {

namespace {

// A bold caption over a column of radio buttons, the first one chosen.
QWidget* choice_group(const QString& caption, std::initializer_list<QRadioButton*> buttons) {
  // Made without a parent; adding it to the row in build_repair_panel hands it to the panel.
  auto* group = new QWidget;
  // Named by its own caption, so the two "Заменить на 0" buttons can be told apart.
  QString name = caption;
  // "Пустые (NaN):" becomes the accessible name "Пустые (NaN)".
  if (name.endsWith(':')) name.chop(1);
  group->setAccessibleName(name);
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(20, 0, 20, 0);
  auto* label = new QLabel(caption, group);
  label->setFont(caption_font(10, true));
  layout->addWidget(label);
  // Each column gets its own group, so a choice for missing cells never unchecks one for negative
  // cells. The list must not be empty: its first button is checked below.
  auto* exclusive = new QButtonGroup(group);
  for (QRadioButton* button : buttons) {
    button->setParent(group);
    exclusive->addButton(button);
    layout->addWidget(button, 0, Qt::AlignLeft);
  }
  (*buttons.begin())->setChecked(true);
  // Keeps the buttons at the top when the neighbouring column is taller, as with two choices
  // beside three.
  layout->addStretch(1);
  return group;
}

// A radio button under its object name.
QRadioButton* choice(const QString& text, const char* name) {
  auto* button = new QRadioButton(text);
  button->setObjectName(name);
  return button;
}

}  // namespace

DataCheckDialog::DataCheckDialog(QWidget* parent, const QString& column_report,
                                 UserDialogs& dialogs)
    : QDialog(parent), dialogs_(dialogs) {
  setWindowTitle("Диагностика и Исправление");
  resize(950, 650);
  // The dialog deletes itself once closed, so it has to be created with new and its pointer must
  // not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);

  auto* grid = new QGridLayout(this);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);

  auto* report = new QPlainTextEdit(this);
  report->setObjectName("report");
  report->setReadOnly(true);
  report->setFont(log_font());
  report->setLineWrapMode(QPlainTextEdit::NoWrap);
  report->setAccessibleName("Отчёт о колонках");
  report->setPlainText(column_report);
  grid->addWidget(report, 0, 0);
  grid->addWidget(build_repair_panel(), 1, 0);
}

QWidget* DataCheckDialog::build_repair_panel() {
  auto* panel = new QGroupBox("Инструменты исправления данных", this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(10, 10, 10, 10);

  // These two are kept as members for nan_mode(); the zero button is not, since it is the answer
  // left when neither of them is checked.
  nan_mean_ = choice("Среднее значение", "nan_mean");
  nan_drop_ = choice("Удалить строки", "nan_drop");
  QWidget* missing =
      choice_group("Пустые (NaN):", {choice("Заменить на 0", "nan_zero"), nan_mean_, nan_drop_});
  missing->setObjectName("nan_group");
  row->addWidget(missing);
  neg_zero_ = choice("Заменить на 0", "neg_zero");
  QWidget* negative =
      choice_group("Отрицательные:", {choice("В модуль (сделать +)", "neg_abs"), neg_zero_});
  negative->setObjectName("neg_group");
  row->addWidget(negative);
  row->addStretch(1);

  auto* btn_apply = new QPushButton("🚀 ПРИМЕНИТЬ ИСПРАВЛЕНИЯ", panel);
  btn_apply->setObjectName("btn_apply");
  // At least thirty zeros wide, or more if the caption needs it: with a 7-pixel zero and a hint of
  // 190 the minimum is 210.
  btn_apply->setMinimumWidth(
      std::max(btn_apply->sizeHint().width(),
               btn_apply->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30));
  row->addWidget(btn_apply, 0, Qt::AlignVCenter);
  row->addSpacing(10);
  connect(btn_apply, &QPushButton::clicked, this, &DataCheckDialog::run_fix);
  return panel;
}

workbench::MissingRepair DataCheckDialog::nan_mode() const {
  if (nan_mean_->isChecked()) return workbench::MissingRepair::Mean;
  if (nan_drop_->isChecked()) return workbench::MissingRepair::Drop;
  return workbench::MissingRepair::Zero;
}

// With two exclusive choices, asking the zero button alone settles the mode.
workbench::NegativeRepair DataCheckDialog::neg_mode() const {
  return neg_zero_->isChecked() ? workbench::NegativeRepair::Zero : workbench::NegativeRepair::Abs;
}

void DataCheckDialog::run_fix() { emit repair_requested(nan_mode(), neg_mode()); }

// The message comes before close(), while the dialog is still there to be its parent.
void DataCheckDialog::finish_repair(size_t fixed) {
  dialogs_.information(this, "Готово",
                       QString("Данные очищены!\nИсправлено отрицательных значений: %1")
                           .arg(static_cast<qulonglong>(fixed)));
  close();
}

}  // namespace trelmor::desktop
