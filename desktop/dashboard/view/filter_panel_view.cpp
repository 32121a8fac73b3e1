#include "desktop/dashboard/view/filter_panel_view.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringListModel>
#include <QTextCharFormat>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace trelmor::dashboard::view {

namespace {

QLabel* bold_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // Captions carry column names from the data: shown as they are, never as markup.
  label->setTextFormat(Qt::PlainText);
  QFont font("Arial", 9);
  font.setBold(true);
  label->setFont(font);
  return label;
}

QStringList as_strings(const std::vector<std::string>& texts) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(texts.size()));
  for (const std::string& t : texts) out << QString::fromStdString(t);
  return out;
}

// A drop-down that opens as a list below the box. The style's other mode, a pop-up laid over
// the box at the current entry, measures every entry before it opens: a third of a second
// for a hundred thousand products.
class ListDropDownStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// Typing any part of a name narrows the drop-down to the products that contain it; picking
// one, or Return on a whole name, chooses it as the list does. A typed text that names no
// product is not a choice: leaving the box shows the chosen product again.
void make_searchable(QComboBox* box) {
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setPlaceholderText("Поиск продукта…");
  box->lineEdit()->setAccessibleName("Поиск продукта");
  auto* completer = new QCompleter(box->model(), box);
  completer->setFilterMode(Qt::MatchContains);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setMaxVisibleItems(20);
  if (auto* popup = qobject_cast<QListView*>(completer->popup())) popup->setUniformItemSizes(true);
  box->setCompleter(completer);
  QObject::connect(
      box->lineEdit(), &QLineEdit::editingFinished, box,
      [box] {
        if (box->lineEdit()->text() != box->itemText(box->currentIndex()))
          box->lineEdit()->setText(box->itemText(box->currentIndex()));
      },
      Qt::QueuedConnection);
}

QDate to_qdate(DateTime t) {
  const CivilDate d = to_civil(t).date;
  return QDate(d.year, d.month, d.day);
}

// A list's caption without its colon, as a screen reader names the list.
QString caption_name(const std::string& label) {
  QString name = QString::fromStdString(label);
  if (name.endsWith(':')) name.chop(1);
  return name;
}

int char_width(const QWidget* w) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')); }

std::vector<Cell> selected_values(const QListView* list,
                                  const std::optional<FilterEntries>& entries) {
  std::vector<Cell> out;
  if (list == nullptr || !entries) return out;
  QModelIndexList rows = list->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end());
  for (const QModelIndex& index : rows)
    out.push_back(entries->values.at(static_cast<size_t>(index.row())));
  return out;
}

}  // namespace

FilterPanelView::FilterPanelView(const FilterPanelModel& model, QWidget* parent)
    : QGroupBox("Панель фильтров", parent), model_(model) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->addWidget(period_column(), 0, 0, Qt::AlignTop | Qt::AlignLeft);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  grid->addWidget(separator, 0, 1);
  grid->addWidget(model_.categories
                      ? list_column(model_.category_label, *model_.categories, category_list_)
                      : new QWidget(this),
                  0, 2, Qt::AlignTop | Qt::AlignLeft);
  grid->addWidget(model_.categories2
                      ? list_column(model_.category2_label, *model_.categories2, category2_list_)
                      : new QWidget(this),
                  0, 3, Qt::AlignTop | Qt::AlignLeft);
  grid->addWidget(product_column(), 0, 4, Qt::AlignTop | Qt::AlignLeft);
  auto* reset_column = new QWidget(this);
  auto* reset_layout = new QVBoxLayout(reset_column);
  reset_layout->setContentsMargins(0, 0, 0, 0);
  auto* reset = new QPushButton("❌ Сброс", reset_column);
  reset->setObjectName("btn_reset_filters");
  reset->setAccessibleName("Сбросить фильтры");
  reset->setMinimumWidth(15 * char_width(reset));
  connect(reset, &QPushButton::clicked, this, &FilterPanelView::reset_requested);
  reset_layout->addWidget(reset, 0, Qt::AlignRight);
  rows_shown_ = new QLabel(reset_column);
  rows_shown_->setObjectName("rows_shown");
  rows_shown_->setAlignment(Qt::AlignRight);
  rows_shown_->setStyleSheet("QLabel { color: #555555; }");
  rows_shown_->hide();
  reset_layout->addWidget(rows_shown_, 0, Qt::AlignRight);
  reset_layout->addStretch(1);
  grid->addWidget(reset_column, 0, 5, Qt::AlignTop | Qt::AlignRight);
  grid->setColumnStretch(4, 1);
  // The names the window's code and assistive tools know the controls by.
  if (category_list_) category_list_->setObjectName("category_listbox");
  if (category2_list_) category2_list_->setObjectName("cat2_listbox");
  for (QLineEdit* edit : {date_from_, date_to_})
    if (edit != nullptr)
      if (auto* button = edit->parentWidget()->findChild<QToolButton*>())
        button->setObjectName(edit->objectName() + "_calendar");
}

QWidget* FilterPanelView::period_entry(QWidget* parent, QLineEdit*& edit, const QString& name,
                                       const QString& calendar_name) {
  if (!model_.calendar_pickers) {
    edit = new QLineEdit(parent);
    edit->setAccessibleName(name);
    edit->setFixedWidth(15 * char_width(edit) + 10);
    connect(edit, &QLineEdit::returnPressed, this, &FilterPanelView::filter_requested);
    return edit;
  }
  // A calendar picker: the entry starts empty; a date picked in the drop-down is written
  // as yyyy-mm-dd and runs the filter action.
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit = new QLineEdit(row);
  edit->setAccessibleName(name);
  edit->setFixedWidth(12 * char_width(edit) + 10);
  auto* button = new QToolButton(row);
  button->setText("▾");
  button->setAccessibleName(calendar_name);
  button->setToolTip(calendar_name);
  layout->addWidget(edit);
  layout->addWidget(button);
  layout->addStretch(1);
  connect(edit, &QLineEdit::returnPressed, this, &FilterPanelView::filter_requested);
  QLineEdit* target = edit;
  const QString title =
      &edit == &date_from_ ? "Календарь: начало периода" : "Календарь: конец периода";
  connect(button, &QToolButton::clicked, this,
          [this, target, title] { open_calendar(target, title); });
  return row;
}

void FilterPanelView::open_calendar(QLineEdit* target, const QString& title) {
  // A frameless dialog under the entry rather than a Qt::Popup: popups are left out of the
  // accessibility tree, and a dialog is announced by its title and closed by Esc.
  auto* popup = new QDialog(target, Qt::Dialog | Qt::FramelessWindowHint);
  popup->setObjectName("filter_calendar_popup");
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setWindowModality(Qt::WindowModal);
  popup->setWindowTitle(title);
  popup->setAccessibleName(title);
  auto* popup_layout = new QVBoxLayout(popup);
  popup_layout->setContentsMargins(0, 0, 0, 0);
  auto* calendar = new QCalendarWidget(popup);
  calendar->setObjectName("filter_calendar");
  calendar->setAccessibleName(title);
  popup_layout->addWidget(calendar);
  calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
  calendar->setFirstDayOfWeek(Qt::Monday);
  calendar->setStyleSheet(
      "QCalendarWidget QWidget { background-color: darkblue; color: white; "
      "alternate-background-color: darkblue; }"
      "QCalendarWidget { border: 2px solid darkblue; }");
  // The weekday header and the weekend days in light colours on the dark blue: the
  // defaults (grey header, red weekend) cannot be read on it.
  QTextCharFormat header;
  header.setBackground(QColor("#1a1a8c"));
  header.setForeground(Qt::white);
  header.setFontWeight(QFont::Bold);
  calendar->setHeaderTextFormat(header);
  QTextCharFormat weekend;
  weekend.setForeground(QColor("#ffc9c9"));
  calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
  calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
  // Only the data's days can be picked; it opens at the entry's date, else at the data's
  // last month.
  if (model_.first_date && model_.last_date)
    calendar->setDateRange(to_qdate(*model_.first_date), to_qdate(*model_.last_date));
  const QDate typed = QDate::fromString(target->text().trimmed(), "yyyy-MM-dd");
  if (typed.isValid() && typed >= calendar->minimumDate() && typed <= calendar->maximumDate())
    calendar->setSelectedDate(typed);
  else if (model_.last_date)
    calendar->setSelectedDate(to_qdate(*model_.last_date));
  calendar->setCurrentPage(calendar->selectedDate().year(), calendar->selectedDate().month());
  popup->move(target->mapToGlobal(QPoint(0, target->height())));
  // A click, or Return on the keyboard's day; a double click brings both, taken once. The
  // filter action redraws the dashboard, so it runs after the calendar's own mouse or key
  // event has been delivered, never inside it.
  const auto pick = [this, target, popup](QDate date) {
    if (!popup->isVisible()) return;
    target->setText(date.toString("yyyy-MM-dd"));
    popup->close();
    QTimer::singleShot(0, this, [this] { emit filter_requested(); });
  };
  connect(calendar, &QCalendarWidget::clicked, this, pick);
  connect(calendar, &QCalendarWidget::activated, this, pick);
  popup->show();
  calendar->setFocus();
}

void FilterPanelView::set_rows_shown(const RowsShown& rows) {
  rows_shown_->setText(QString::fromStdString(rows_shown_text(rows)));
  rows_shown_->show();
}

QWidget* FilterPanelView::period_column() {
  auto* frame = new QWidget(this);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(10, 0, 10, 0);
  column->setSpacing(2);
  if (!model_.period) return frame;
  QLabel* title = bold_label("Период:", frame);
  column->addWidget(title);
  column->addSpacing(3);
  auto* from_label = new QLabel("C:", frame);
  column->addWidget(from_label);
  column->addWidget(
      period_entry(frame, date_from_, "Период, с", "Выбрать начало периода в календаре"));
  date_from_->setObjectName("filter_date_from");
  from_label->setBuddy(date_from_);
  if (!model_.calendar_pickers) {
    auto* hint = new QLabel("(yyyy-mm-dd)", frame);
    hint->setFont(QFont("Arial", 7));
    column->addWidget(hint);
  }
  auto* to_label = new QLabel("По:", frame);
  column->addWidget(to_label);
  column->addWidget(
      period_entry(frame, date_to_, "Период, по", "Выбрать конец периода в календаре"));
  date_to_->setObjectName("filter_date_to");
  to_label->setBuddy(date_to_);
  column->addStretch(1);
  return frame;
}

QWidget* FilterPanelView::list_column(const std::string& label, const FilterEntries& entries,
                                      QListView*& list) {
  auto* frame = new QWidget(this);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(10, 0, 10, 0);
  QLabel* caption = bold_label(QString::fromStdString(label), frame);
  column->addWidget(caption);
  column->addSpacing(3);
  list = new QListView(frame);
  list->setAccessibleName(caption_name(label));
  caption->setBuddy(list);
  // One model row per entry: a hundred thousand entries stay responsive.
  list->setModel(new QStringListModel(as_strings(entries.texts), list));
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setMinimumWidth(25 * char_width(list));
  list->setMaximumWidth(25 * char_width(list) + 20);
  const int row_height = std::max(list->sizeHintForRow(0), list->fontMetrics().height());
  list->setFixedHeight(6 * row_height + 2 * list->frameWidth());
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!signalsBlocked()) emit filter_requested();
  });
  column->addWidget(list);
  return frame;
}

QWidget* FilterPanelView::product_column() {
  auto* frame = new QWidget(this);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(10, 0, 10, 0);
  if (!model_.products) return frame;
  QLabel* caption = bold_label("Продукт:", frame);
  column->addWidget(caption);
  column->addSpacing(3);
  product_box_ = new QComboBox(frame);
  product_box_->setObjectName("filter_product");
  product_box_->setAccessibleName("Продукт");
  caption->setBuddy(product_box_);
  QStringList choices{QString::fromUtf8(kAllProducts.data(), kAllProducts.size())};
  choices << as_strings(model_.products->texts);
  product_box_->setModel(new QStringListModel(choices, product_box_));
  // Sized by 25 characters, not by measuring every entry; the drop-down list lays out rows
  // of one height, so a hundred thousand products open at once.
  product_box_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  product_box_->setMinimumContentsLength(25);
  if (auto* popup = qobject_cast<QListView*>(product_box_->view()))
    popup->setUniformItemSizes(true);
  product_box_->setMaxVisibleItems(20);
  auto* style = new ListDropDownStyle(product_box_->style()->name());
  style->setParent(product_box_);
  product_box_->setStyle(style);
  make_searchable(product_box_);
  // Every choice by the user is a write of the product value, even of the same one.
  connect(product_box_, &QComboBox::activated, this, &FilterPanelView::filter_requested);
  column->addWidget(product_box_);
  column->addStretch(1);
  return frame;
}

FilterSelection FilterPanelView::selection() const {
  FilterSelection s;
  if (date_from_) s.date_from = date_from_->text().toStdString();
  if (date_to_) s.date_to = date_to_->text().toStdString();
  s.categories = selected_values(category_list_, model_.categories);
  s.categories2 = selected_values(category2_list_, model_.categories2);
  if (product_box_ && model_.products)
    s.product = product_choice(*model_.products,
                               product_box_->itemText(product_box_->currentIndex()).toStdString());
  return s;
}

void FilterPanelView::clear_period() {
  if (date_from_) date_from_->clear();
  if (date_to_) date_to_->clear();
}

void FilterPanelView::set_product_all() {
  if (product_box_) product_box_->setCurrentIndex(0);
}

void FilterPanelView::clear_category_selection() {
  const QSignalBlocker quiet(this);
  if (category_list_) category_list_->clearSelection();
}

void FilterPanelView::clear_category2_selection() {
  const QSignalBlocker quiet(this);
  if (category2_list_) category2_list_->clearSelection();
}

}  // namespace trelmor::dashboard::view
