// The settings tab: the scrollable column of numbered sections on the left and the fixed-width
// summary side panel on the right.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

#include "desktop/analysis/analysis_request.h"
#include "desktop/app/report_failure.h"
#include "desktop/app/trelmor_app.h"
#include "desktop/intake/fonts.h"

namespace trelmor::desktop {

namespace {

constexpr int kSidePanelWidth = 1300;

// Captions of the two measure pickers in sum mode and in price-times-quantity mode.
struct MeasureCaptions {
  const char* first;
  const char* second;
};
constexpr MeasureCaptions kSumCaptions{"Сумма продаж:", "Прибыль (опц.):"};
constexpr MeasureCaptions kCalcCaptions{"Цена за единицу:", "Количество:"};

int character_width(const QWidget* widget, int characters) {
  return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * characters;
}

QComboBox* column_picker(QWidget* parent) {
  auto* picker = new QComboBox(parent);
  picker->setEditable(false);
  picker->setMinimumContentsLength(30);
  picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  return picker;
}

// A caption that names its control for screen readers and UI automation too.
void caption_control(QLabel* caption, QWidget* control) {
  caption->setBuddy(control);
  control->setAccessibleName(caption->text());
}

// The side panel is given 1300 pixels or what the settings column leaves, whichever is less;
// the column keeps its natural width and takes whatever the panel does not.
class SidePanelWidth : public QObject {
 public:
  SidePanelWidth(QWidget* page, QWidget* column, QWidget* panel)
      : QObject(page), column_(column), panel_(panel) {
    page->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      const int left = static_cast<QWidget*>(watched)->width() - column_->minimumWidth();
      panel_->setFixedWidth(std::clamp(left, 0, kSidePanelWidth));
    }
    return false;
  }

 private:
  QWidget* column_;
  QWidget* panel_;
};

QGroupBox* section(const QString& title, QVBoxLayout* column) {
  auto* box = new QGroupBox(title);
  column->addWidget(box);
  return box;
}

}  // namespace

QComboBox* TrelmorApp::_combo(QWidget* parent, QGridLayout* grid, const QString& caption, int row) {
  auto* label = new QLabel(caption, parent);
  grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  QComboBox* picker = column_picker(parent);
  grid->addWidget(picker, row, 1);
  caption_control(label, picker);
  return picker;
}

void TrelmorApp::_build_main_tab() {
  auto* page_layout = new QHBoxLayout(frame_main);
  page_layout->setContentsMargins(0, 0, 0, 0);
  page_layout->setSpacing(0);

  // Left: the scrollable column of sections.
  settings_column = new QScrollArea(frame_main);
  settings_column->setObjectName("settings_column");
  settings_column->setWidgetResizable(true);
  settings_column->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  settings_column->setFrameShape(QFrame::NoFrame);
  auto* column_widget = new QWidget;
  auto* column = new QVBoxLayout(column_widget);
  column->setContentsMargins(10, 5, 10, 5);
  column->setSpacing(10);

  // 1. Loading and checking.
  QGroupBox* load_box = section("1. Загрузка и проверка", column);
  auto* load_layout = new QVBoxLayout(load_box);
  auto* load_row = new QHBoxLayout;
  btn_load = new QPushButton("📁 Выбрать файл", load_box);
  btn_load->setMinimumWidth(character_width(btn_load, 15));
  btn_check = new QPushButton("Проверка данных", load_box);
  btn_check->setEnabled(false);
  load_row->addWidget(btn_load);
  load_row->addWidget(btn_check);
  load_row->addStretch(1);
  load_layout->addLayout(load_row);
  lbl_status = new QLabel("Файл не выбран", load_box);
  lbl_status->setStyleSheet("color: grey;");
  lbl_status->setAccessibleName("Статус файла");
  load_layout->addWidget(lbl_status);

  // 2. Column roles and the sales measure.
  QGroupBox* columns_box = section("2. Настройка колонок", column);
  columns_grid = new QGridLayout(columns_box);
  columns_grid->setColumnStretch(1, 1);
  combo_cat = _combo(columns_box, columns_grid, "Категория 1 *", 0);
  combo_cat2 = _combo(columns_box, columns_grid, "Категория 2 (Регион/Менеджер)", 1);
  combo_label = _combo(columns_box, columns_grid, "Продукт *", 2);
  combo_date = _combo(columns_box, columns_grid, "Дата (опц.)", 3);
  combo_cost = _combo(columns_box, columns_grid, "Себестоимость (опц.)", 4);
  auto* separator = new QFrame(columns_box);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  columns_grid->addWidget(separator, 5, 0, 1, 2);
  radio_sum = new QRadioButton("Есть колонка Сумма", columns_box);
  radio_calc = new QRadioButton("Цена × Кол-во", columns_box);
  radio_sum->setChecked(true);
  auto* mode_group = new QButtonGroup(columns_box);
  mode_group->addButton(radio_sum);
  mode_group->addButton(radio_calc);
  columns_grid->addWidget(radio_sum, 6, 0, Qt::AlignLeft);
  columns_grid->addWidget(radio_calc, 6, 1, Qt::AlignLeft);
  lbl_param1 = new QLabel(kSumCaptions.first, columns_box);
  combo_param1 = column_picker(columns_box);
  caption_control(lbl_param1, combo_param1);
  columns_grid->addWidget(lbl_param1, 7, 0, Qt::AlignLeft | Qt::AlignVCenter);
  columns_grid->addWidget(combo_param1, 7, 1);
  // Row 8 appears with the first click on a mode button.
  lbl_param2 = new QLabel(columns_box);
  combo_param2 = column_picker(columns_box);
  combo_param2->setEnabled(false);
  caption_control(lbl_param2, combo_param2);
  lbl_param2->hide();
  combo_param2->hide();
  QObject::connect(radio_sum, &QRadioButton::clicked, columns_box, [this] {
    calc_mode = "sum";
    toggle_inputs();
  });
  QObject::connect(radio_calc, &QRadioButton::clicked, columns_box, [this] {
    calc_mode = "calc";
    toggle_inputs();
  });

  // 3. Analysis options, every one on at start.
  QGroupBox* options_box = section("3. Выберите анализы", column);
  auto* options_layout = new QVBoxLayout(options_box);
  options_layout->setSpacing(2);
  for (const analysis::AnalysisOptionInfo& info : analysis::analysis_option_table()) {
    const std::string key(info.key);
    auto* check =
        new QCheckBox(QString::fromUtf8(info.caption.data(), info.caption.size()), options_box);
    check->setChecked(true);
    options_layout->addWidget(check);
    chk_vars[key] = check;
  }

  // Action row.
  auto* action_row = new QHBoxLayout;
  btn_analyze = new QPushButton("АНАЛИЗИРОВАТЬ 🚀", column_widget);
  btn_analyze->setEnabled(false);
  btn_export = new QPushButton("Экспорт в Excel", column_widget);
  btn_export->setEnabled(false);
  action_row->addWidget(btn_analyze, 1);
  action_row->addWidget(btn_export);
  column->addLayout(action_row);

  // The log.
  QGroupBox* log_box = section("Лог выполнения", column);
  auto* log_layout = new QVBoxLayout(log_box);
  txt_log = new QPlainTextEdit(log_box);
  txt_log->setReadOnly(true);
  txt_log->setFont(log_font());
  txt_log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txt_log->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  txt_log->setMinimumHeight(txt_log->fontMetrics().lineSpacing() * 12 + 2 * txt_log->frameWidth() +
                            8);
  txt_log->setAccessibleName("Лог выполнения");
  log_layout->addWidget(txt_log);
  column->setStretchFactor(log_box, 1);

  settings_column->setWidget(column_widget);
  // The column keeps its natural width; only its height scrolls.
  settings_column->setMinimumWidth(column_widget->sizeHint().width() +
                                   settings_column->verticalScrollBar()->sizeHint().width());
  settings_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Right: the summary side panel, filled by the dashboard build.
  dashboard_side = new QFrame(frame_main);
  dashboard_side->setObjectName("dashboard_side");
  dashboard_side->setFixedWidth(0);
  new SidePanelWidth(frame_main, settings_column, dashboard_side);

  page_layout->addWidget(settings_column, 1);
  page_layout->addWidget(dashboard_side, 0);

  const auto on_click = [this](QPushButton* button, const char* name, void (TrelmorApp::*run)()) {
    QObject::connect(button, &QPushButton::clicked, frame_main, [this, name, run] {
      report_failure_and_go_on(name, [&] { (this->*run)(); });
    });
  };
  on_click(btn_load, "load_file", &TrelmorApp::load_file);
  on_click(btn_check, "open_data_check", &TrelmorApp::open_data_check);
  on_click(btn_analyze, "run_analysis", &TrelmorApp::run_analysis);
  on_click(btn_export, "export_excel", &TrelmorApp::export_excel);
}

void TrelmorApp::toggle_inputs() {
  const MeasureCaptions& captions = calc_mode == "sum" ? kSumCaptions : kCalcCaptions;
  lbl_param1->setText(captions.first);
  lbl_param2->setText(captions.second);
  combo_param1->setAccessibleName(captions.first);
  combo_param2->setAccessibleName(captions.second);
  if (columns_grid->indexOf(lbl_param2) < 0) {
    columns_grid->addWidget(lbl_param2, 8, 0, Qt::AlignLeft | Qt::AlignVCenter);
    columns_grid->addWidget(combo_param2, 8, 1);
  }
  lbl_param2->show();
  combo_param2->show();
  combo_param2->setEnabled(true);
}

}  // namespace trelmor::desktop
