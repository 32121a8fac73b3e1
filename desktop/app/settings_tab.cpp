// The settings tab: the scrollable column of numbered sections on the left and the fixed-width
// summary side panel on the right.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/analysis/analysis_request.h"
#include "desktop/app/settings_tab.h"
#include "desktop/dashboard/view/side_panel_view.h"
#include "desktop/intake/fonts.h"
#include "desktop/intake/separator_line.h"
#include "desktop/intake/wheel_guard.h"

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

QComboBox* column_picker(QWidget* parent, const char* name) {
  auto* picker = new QComboBox(parent);
  picker->setObjectName(name);
  picker->setEditable(false);
  picker->setMinimumContentsLength(30);
  picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  take_wheel_only_when_focused(picker);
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

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
  auto* made = new QPushButton(text, parent);
  made->setObjectName(name);
  return made;
}

// A shortcut that presses `pressed`, named "<button name>.shortcut"; the button's tooltip says
// what it does and names the key.
QAction* shortcut(QPushButton* pressed, const QKeySequence& keys, const QString& hint) {
  auto* action = new QAction(hint, pressed);
  action->setObjectName(pressed->objectName() + ".shortcut");
  action->setShortcut(keys);
  QObject::connect(action, &QAction::triggered, pressed, &QPushButton::click);
  pressed->setToolTip(QString("%1 (%2)").arg(hint, keys.toString(QKeySequence::NativeText)));
  return action;
}

// A layout without margins of its own, made at the first fill.
QVBoxLayout* bare_layout(QWidget* area) {
  if (auto* existing = qobject_cast<QVBoxLayout*>(area->layout())) return existing;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

QGroupBox* section(const QString& title, QVBoxLayout* column) {
  auto* box = new QGroupBox(title);
  column->addWidget(box);
  return box;
}

}  // namespace

QComboBox* SettingsTab::add_picker(QWidget* parent, const QString& caption, int row,
                                   const char* name) {
  auto* label = new QLabel(caption, parent);
  columns_grid_->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  QComboBox* picker = column_picker(parent, name);
  columns_grid_->addWidget(picker, row, 1);
  caption_control(label, picker);
  return picker;
}

SettingsTab::SettingsTab(QWidget* parent) : QWidget(parent) {
  setObjectName("frame_main");
  auto* page_layout = new QHBoxLayout(this);
  page_layout->setContentsMargins(0, 0, 0, 0);
  page_layout->setSpacing(0);

  // Left: the scrollable column of sections.
  settings_column_ = new QScrollArea(this);
  settings_column_->setObjectName("settings_column");
  settings_column_->setWidgetResizable(true);
  settings_column_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  settings_column_->setFrameShape(QFrame::NoFrame);
  auto* column_widget = new QWidget;
  auto* column = new QVBoxLayout(column_widget);
  column->setContentsMargins(10, 5, 10, 5);
  column->setSpacing(10);

  // 1. Loading and checking.
  QGroupBox* load_box = section("1. Загрузка и проверка", column);
  auto* load_layout = new QVBoxLayout(load_box);
  auto* load_row = new QHBoxLayout;
  btn_load_ = button("📁 &Выбрать файл", "btn_load", load_box);
  btn_load_->setMinimumWidth(character_width(btn_load_, 15));
  btn_load_query_ = button("Из базы данных…", "btn_load_query", load_box);
  btn_check_ = button("&Проверка данных", "btn_check", load_box);
  btn_check_->setEnabled(false);
  load_row->addWidget(btn_load_);
  load_row->addWidget(btn_load_query_);
  load_row->addWidget(btn_check_);
  load_row->addStretch(1);
  load_layout->addLayout(load_row);
  lbl_status_ = new QLabel("Файл не выбран", load_box);
  lbl_status_->setObjectName("lbl_status");
  // It shows the file's name, which is never to be read as markup.
  lbl_status_->setTextFormat(Qt::PlainText);
  lbl_status_->setStyleSheet("color: grey;");
  // Screen readers read what the label shows; what it is goes into the description.
  lbl_status_->setAccessibleName(lbl_status_->text());
  lbl_status_->setAccessibleDescription("Статус файла");
  load_layout->addWidget(lbl_status_);

  // 2. Column roles and the sales measure.
  QGroupBox* columns_box = section("2. Настройка колонок", column);
  columns_grid_ = new QGridLayout(columns_box);
  columns_grid_->setObjectName("columns_grid");
  columns_grid_->setColumnStretch(1, 1);
  combo_cat_ = add_picker(columns_box, "Категория 1 *", 0, "combo_cat");
  combo_cat2_ = add_picker(columns_box, "Категория 2 (Регион/Менеджер)", 1, "combo_cat2");
  combo_label_ = add_picker(columns_box, "Продукт *", 2, "combo_label");
  combo_date_ = add_picker(columns_box, "Дата (опц.)", 3, "combo_date");
  combo_cost_ = add_picker(columns_box, "Себестоимость (опц.)", 4, "combo_cost");
  QFrame* separator = separator_line(columns_box);
  separator->setObjectName("columns_separator");
  columns_grid_->addWidget(separator, 5, 0, 1, 2);
  auto* radio_sum = new QRadioButton("Есть колонка Сумма", columns_box);
  radio_sum->setObjectName("radio_sum");
  auto* radio_calc = new QRadioButton("Цена × Кол-во", columns_box);
  radio_calc->setObjectName("radio_calc");
  radio_sum->setChecked(true);
  auto* mode_group = new QButtonGroup(columns_box);
  mode_group->addButton(radio_sum);
  mode_group->addButton(radio_calc);
  columns_grid_->addWidget(radio_sum, 6, 0, Qt::AlignLeft);
  columns_grid_->addWidget(radio_calc, 6, 1, Qt::AlignLeft);
  lbl_param1_ = new QLabel(kSumCaptions.first, columns_box);
  lbl_param1_->setObjectName("lbl_param1");
  combo_param1_ = column_picker(columns_box, "combo_param1");
  caption_control(lbl_param1_, combo_param1_);
  columns_grid_->addWidget(lbl_param1_, 7, 0, Qt::AlignLeft | Qt::AlignVCenter);
  columns_grid_->addWidget(combo_param1_, 7, 1);
  // Row 8 appears with the first click on a mode button. Until then the hidden row already
  // carries the sum mode's caption, so assistive tools never meet an unnamed picker.
  lbl_param2_ = new QLabel(kSumCaptions.second, columns_box);
  lbl_param2_->setObjectName("lbl_param2");
  combo_param2_ = column_picker(columns_box, "combo_param2");
  combo_param2_->setEnabled(false);
  caption_control(lbl_param2_, combo_param2_);
  lbl_param2_->hide();
  combo_param2_->hide();
  // The mode follows the buttons' state, however it changed: a click, the keyboard or an
  // assistive tool's action. A click on the button already chosen changes no state but still
  // brings up row 8.
  connect(radio_sum, &QRadioButton::toggled, this, [this](bool chosen) {
    if (!chosen) return;
    calc_mode_ = "sum";
    toggle_inputs();
  });
  connect(radio_calc, &QRadioButton::toggled, this, [this](bool chosen) {
    if (!chosen) return;
    calc_mode_ = "calc";
    toggle_inputs();
  });
  connect(radio_sum, &QRadioButton::clicked, this, &SettingsTab::toggle_inputs);
  connect(radio_calc, &QRadioButton::clicked, this, &SettingsTab::toggle_inputs);

  // 3. Analysis options, every one on at start.
  QGroupBox* options_box = section("3. Выберите анализы", column);
  auto* options_layout = new QVBoxLayout(options_box);
  options_layout->setSpacing(2);
  for (const analysis::AnalysisOptionInfo& info : analysis::analysis_option_table()) {
    const std::string key(info.key);
    auto* check =
        new QCheckBox(QString::fromUtf8(info.caption.data(), info.caption.size()), options_box);
    check->setObjectName(QString::fromStdString("chk_vars." + key));
    check->setChecked(true);
    options_layout->addWidget(check);
    chk_vars_[key] = check;
  }

  // Action row.
  auto* action_row = new QHBoxLayout;
  btn_analyze_ = button("&АНАЛИЗИРОВАТЬ 🚀", "btn_analyze", column_widget);
  btn_analyze_->setEnabled(false);
  btn_export_ = button("&Экспорт в Excel", "btn_export", column_widget);
  btn_export_->setEnabled(false);
  action_row->addWidget(btn_analyze_, 1);
  action_row->addWidget(btn_export_);
  column->addLayout(action_row);

  // The log.
  QGroupBox* log_box = section("Лог выполнения", column);
  auto* log_layout = new QVBoxLayout(log_box);
  txt_log_ = new QPlainTextEdit(log_box);
  txt_log_->setObjectName("txt_log");
  txt_log_->setReadOnly(true);
  txt_log_->setFont(log_font());
  txt_log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txt_log_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  txt_log_->setMinimumHeight(txt_log_->fontMetrics().lineSpacing() * 12 +
                             2 * txt_log_->frameWidth() + 8);
  txt_log_->setAccessibleName("Лог выполнения");
  log_layout->addWidget(txt_log_);
  column->setStretchFactor(log_box, 1);

  settings_column_->setWidget(column_widget);
  // The column keeps its natural width; only its height scrolls.
  settings_column_->setMinimumWidth(column_widget->sizeHint().width() +
                                    settings_column_->verticalScrollBar()->sizeHint().width());
  settings_column_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Right: the summary side panel, filled by the dashboard build.
  dashboard_side_ = new QFrame(this);
  dashboard_side_->setObjectName("dashboard_side");
  dashboard_side_->setFixedWidth(0);
  new SidePanelWidth(this, settings_column_, dashboard_side_);

  page_layout->addWidget(settings_column_, 1);
  page_layout->addWidget(dashboard_side_, 0);
  // Before the first run the panel says what it will show.
  side_panel_view_ = new dashboard::view::SidePanelView(dashboard_side_);
  bare_layout(dashboard_side_)->addWidget(side_panel_view_);
  connect(side_panel_view_, &dashboard::view::SidePanelView::save_image_requested, this,
          &SettingsTab::save_image_requested);

  shortcut_actions_ = {
      shortcut(btn_load_, QKeySequence::Open, "Загрузить таблицу"),
      shortcut(btn_analyze_, QKeySequence(Qt::Key_F5), "Запустить анализ"),
      shortcut(btn_export_, QKeySequence::Save, "Сохранить отчёт"),
  };

  connect(btn_load_, &QPushButton::clicked, this, &SettingsTab::load_requested);
  connect(btn_load_query_, &QPushButton::clicked, this, &SettingsTab::load_query_requested);
  connect(btn_check_, &QPushButton::clicked, this, &SettingsTab::check_requested);
  connect(btn_analyze_, &QPushButton::clicked, this, &SettingsTab::analyze_requested);
  connect(btn_export_, &QPushButton::clicked, this, &SettingsTab::export_requested);
}

void SettingsTab::toggle_inputs() {
  const MeasureCaptions& captions = calc_mode_ == "sum" ? kSumCaptions : kCalcCaptions;
  lbl_param1_->setText(captions.first);
  lbl_param2_->setText(captions.second);
  combo_param1_->setAccessibleName(captions.first);
  combo_param2_->setAccessibleName(captions.second);
  if (columns_grid_->indexOf(lbl_param2_) < 0) {
    columns_grid_->addWidget(lbl_param2_, 8, 0, Qt::AlignLeft | Qt::AlignVCenter);
    columns_grid_->addWidget(combo_param2_, 8, 1);
  }
  lbl_param2_->show();
  combo_param2_->show();
  combo_param2_->setEnabled(true);
}

namespace {

std::string chosen(const QComboBox* picker) { return picker->currentText().toStdString(); }

}  // namespace

analysis::AnalysisRequest SettingsTab::request() const {
  analysis::AnalysisRequest request;
  request.roles.category = chosen(combo_cat_);
  request.roles.second_category = chosen(combo_cat2_);
  request.roles.product = chosen(combo_label_);
  request.roles.date = chosen(combo_date_);
  request.roles.cost = chosen(combo_cost_);
  request.roles.sales_or_price = chosen(combo_param1_);
  request.mode = calc_mode_ == "calc" ? analysis::CalcMode::Calc : analysis::CalcMode::Sum;
  // The quantity picker counts only in price-times-quantity mode.
  if (request.mode == analysis::CalcMode::Calc) request.roles.quantity = chosen(combo_param2_);
  for (const auto& [key, check] : chk_vars_)
    if (const auto option = analysis::option_from_key(key))
      request.options.set(*option, check->isChecked());
  return request;
}

void SettingsTab::show_columns(const QStringList& names) {
  for (QComboBox* picker : {combo_cat_, combo_cat2_, combo_label_, combo_date_, combo_cost_,
                            combo_param1_, combo_param2_}) {
    picker->clear();
    picker->addItems(names);
    picker->setCurrentIndex(-1);
  }
}

void SettingsTab::show_status(const QString& text, const QString& colour) {
  lbl_status_->setText(text);
  lbl_status_->setAccessibleName(text);
  lbl_status_->setStyleSheet(QString("color: %1;").arg(colour));
}

void SettingsTab::enable_table_actions() {
  btn_check_->setEnabled(true);
  btn_analyze_->setEnabled(true);
}

void SettingsTab::enable_export() { btn_export_->setEnabled(true); }

void SettingsTab::append_log(const QString& message) {
  QTextCursor end(txt_log_->document());
  end.movePosition(QTextCursor::End);
  end.insertText(message + "\n");
  txt_log_->verticalScrollBar()->setValue(txt_log_->verticalScrollBar()->maximum());
}

void SettingsTab::clear_log() { txt_log_->clear(); }

void SettingsTab::bring_log_into_view() {
  settings_column_->ensureWidgetVisible(txt_log_->parentWidget(), 0, 0);
}

void SettingsTab::show_side_panel(const dashboard::SidePanelModel& model) {
  side_panel_view_->show_model(model);
}

}  // namespace trelmor::desktop
