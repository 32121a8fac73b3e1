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
#include <utility>

#include "desktop/intake/busy_cursor.h"
#include "desktop/intake/column_report.h"
#include "desktop/intake/fonts.h"
#include "desktop/intake/user_dialogs.h"

namespace trelmor::desktop {

namespace {

// A bold caption over a column of radio buttons, the first one chosen.
QWidget* choice_group(const QString& caption, std::initializer_list<QRadioButton*> buttons) {
  auto* group = new QWidget;
  auto* layout = new QVBoxLayout(group);
  layout->setContentsMargins(20, 0, 20, 0);
  auto* label = new QLabel(caption, group);
  label->setFont(caption_font(10, true));
  layout->addWidget(label);
  auto* exclusive = new QButtonGroup(group);
  for (QRadioButton* button : buttons) {
    button->setParent(group);
    exclusive->addButton(button);
    layout->addWidget(button, 0, Qt::AlignLeft);
  }
  (*buttons.begin())->setChecked(true);
  layout->addStretch(1);
  return group;
}

}  // namespace

DataCheckDialog::DataCheckDialog(QWidget* parent, Table& working_table, UserDialogs& dialogs,
                                 std::function<void(size_t rows)> on_repaired)
    : QDialog(parent),
      table_(working_table),
      dialogs_(dialogs),
      on_repaired_(std::move(on_repaired)) {
  setWindowTitle("Диагностика и Исправление");
  resize(950, 650);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);

  auto* grid = new QGridLayout(this);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);

  report = new QPlainTextEdit(this);
  report->setReadOnly(true);
  report->setFont(log_font());
  report->setLineWrapMode(QPlainTextEdit::NoWrap);
  report->setAccessibleName("Отчёт о колонках");
  report->setPlainText(QString::fromStdString(format_column_report(check_columns(table_))));
  grid->addWidget(report, 0, 0);
  grid->addWidget(build_repair_panel(), 1, 0);
}

QWidget* DataCheckDialog::build_repair_panel() {
  auto* panel = new QGroupBox("Инструменты исправления данных", this);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(10, 10, 10, 10);

  nan_zero = new QRadioButton("Заменить на 0");
  nan_mean = new QRadioButton("Среднее значение");
  nan_drop = new QRadioButton("Удалить строки");
  row->addWidget(choice_group("Пустые (NaN):", {nan_zero, nan_mean, nan_drop}));
  neg_abs = new QRadioButton("В модуль (сделать +)");
  neg_zero = new QRadioButton("Заменить на 0");
  row->addWidget(choice_group("Отрицательные:", {neg_abs, neg_zero}));
  row->addStretch(1);

  btn_apply = new QPushButton("🚀 ПРИМЕНИТЬ ИСПРАВЛЕНИЯ", panel);
  btn_apply->setMinimumWidth(
      std::max(btn_apply->sizeHint().width(),
               btn_apply->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30));
  row->addWidget(btn_apply, 0, Qt::AlignVCenter);
  row->addSpacing(10);
  connect(btn_apply, &QPushButton::clicked, this, &DataCheckDialog::run_fix);
  return panel;
}

MissingRepair DataCheckDialog::nan_mode() const {
  if (nan_mean->isChecked()) return MissingRepair::Mean;
  if (nan_drop->isChecked()) return MissingRepair::Drop;
  return MissingRepair::Zero;
}

NegativeRepair DataCheckDialog::neg_mode() const {
  return neg_zero->isChecked() ? NegativeRepair::Zero : NegativeRepair::Abs;
}

void DataCheckDialog::run_fix() {
  size_t fixed = 0;
  {
    BusyCursor busy;
    fixed = repair_table(table_, nan_mode(), neg_mode());
  }
  dialogs_.information(this, "Готово",
                       QString("Данные очищены!\nИсправлено отрицательных значений: %1")
                           .arg(static_cast<qulonglong>(fixed)));
  on_repaired_(table_.row_count());
  close();
}

}  // namespace trelmor::desktop
