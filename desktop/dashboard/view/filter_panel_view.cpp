#include "desktop/dashboard/view/filter_panel_view.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProxyStyle>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace trelmor::dashboard::view {

namespace {

QLabel* bold_label(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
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
  auto* reset = new QPushButton("❌ Сброс", this);
  reset->setMinimumWidth(15 * char_width(reset));
  connect(reset, &QPushButton::clicked, this, &FilterPanelView::reset_requested);
  grid->addWidget(reset, 0, 5, Qt::AlignTop | Qt::AlignRight);
  grid->setColumnStretch(4, 1);
}

QWidget* FilterPanelView::period_entry(QWidget* parent, QLineEdit*& edit) {
  if (!model_.calendar_pickers) {
    edit = new QLineEdit(parent);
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
  edit->setFixedWidth(12 * char_width(edit) + 10);
  auto* button = new QToolButton(row);
  button->setText("▾");
  layout->addWidget(edit);
  layout->addWidget(button);
  layout->addStretch(1);
  connect(edit, &QLineEdit::returnPressed, this, &FilterPanelView::filter_requested);
  QLineEdit* target = edit;
  connect(button, &QToolButton::clicked, this, [this, target] {
    auto* calendar = new QCalendarWidget(target);
    calendar->setWindowFlags(Qt::Popup);
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setStyleSheet(
        "QCalendarWidget QWidget { background-color: darkblue; color: white; }"
        "QCalendarWidget { border: 2px solid darkblue; }");
    calendar->move(target->mapToGlobal(QPoint(0, target->height())));
    connect(calendar, &QCalendarWidget::clicked, this, [this, target, calendar](QDate date) {
      target->setText(date.toString("yyyy-MM-dd"));
      calendar->close();
      emit filter_requested();
    });
    calendar->show();
  });
  return row;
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
  column->addWidget(new QLabel("C:", frame));
  column->addWidget(period_entry(frame, date_from_));
  if (!model_.calendar_pickers) {
    auto* hint = new QLabel("(yyyy-mm-dd)", frame);
    hint->setFont(QFont("Arial", 7));
    column->addWidget(hint);
  }
  column->addWidget(new QLabel("По:", frame));
  column->addWidget(period_entry(frame, date_to_));
  column->addStretch(1);
  return frame;
}

QWidget* FilterPanelView::list_column(const std::string& label, const FilterEntries& entries,
                                      QListView*& list) {
  auto* frame = new QWidget(this);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(10, 0, 10, 0);
  column->addWidget(bold_label(QString::fromStdString(label), frame));
  column->addSpacing(3);
  list = new QListView(frame);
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
  column->addWidget(bold_label("Продукт:", frame));
  column->addSpacing(3);
  product_box_ = new QComboBox(frame);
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
    s.product = product_choice(*model_.products, product_box_->currentText().toStdString());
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
