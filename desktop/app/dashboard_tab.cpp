/*
 * Shows one dashboard at a time under a notice line that is hidden while it has no text. A
 * placeholder view stands there until the first start(), which replaces it with a view built from
 * a filter panel model; each later start() replaces that view in turn. Until then the calls that
 * fill or clear the view do nothing, and selection() returns a default one. User actions go the
 * other way, as the view's signals passed on to the window.
 */
#include "desktop/app/dashboard_tab.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "desktop/intake/wheel_guard.h"

namespace trelmor::desktop {

namespace {

constexpr const char* kFiltersOffHint =
    "Фильтры относятся к таблице последнего анализа. Запустите анализ, чтобы фильтровать "
    "загруженную таблицу.";

// A null widget is skipped, so a panel that lacks one of the filters can be named by the same
// calls.
void name(QWidget* widget, const char* object_name) {
  if (widget) widget->setObjectName(object_name);
}

}  // namespace

DashboardTab::DashboardTab(QWidget* parent) : QWidget(parent) {
  setObjectName("frame_dashboard");
  auto* bare = new QVBoxLayout(this);
  bare->setContentsMargins(0, 0, 0, 0);
  bare->setSpacing(0);
  // The notice is added to the layout first, and start() appends its views at the end, so the
  // notice stays on top through every rebuild.
  results_notice_ = new QLabel(this);
  results_notice_->setObjectName("results_notice");
  // File names are shown as they are, never read as markup.
  results_notice_->setTextFormat(Qt::PlainText);
  results_notice_->setWordWrap(true);
  results_notice_->setMargin(6);
  results_notice_->setStyleSheet(
      "QLabel { background-color: #fff4ce; color: #3b2f00; border-bottom: 1px solid #e0c060; }");
  results_notice_->hide();
  bare->addWidget(results_notice_);
  placeholder_ = new dashboard::view::DashboardView(this);
  bare->addWidget(placeholder_);
}

void DashboardTab::start(const dashboard::FilterPanelModel& panel) {
  // Deleting a widget also takes it out of its parent's layout, and deleting null does nothing, so
  // the same lines serve the first build and later ones.
  delete placeholder_;
  placeholder_ = nullptr;
  delete view_;
  view_ = new dashboard::view::DashboardView(panel, this);
  layout()->addWidget(view_);
  dashboard::view::FilterPanelView* filters = view_->filter_panel();
  name(filters, "filter_panel");
  name(filters->date_from(), "filter_date_from");
  name(filters->date_to(), "filter_date_to");
  name(filters->category_list(), "category_listbox");
  name(filters->category2_list(), "cat2_listbox");
  name(filters->product_box(), "filter_product");
  // A wheel step over the product box while scrolling must not pick another product.
  if (QComboBox* products = filters->product_box()) take_wheel_only_when_focused(products);
  name(view_->notebook(), "dashboard_nb");
  // Signals are joined to signals, so the arguments pass through unchanged. The old view's
  // connections ended with it, which is why they are made again for each new one.
  connect(view_, &dashboard::view::DashboardView::filter_requested, this,
          &DashboardTab::filter_requested);
  connect(view_, &dashboard::view::DashboardView::reset_requested, this,
          &DashboardTab::reset_requested);
  connect(view_, &dashboard::view::DashboardView::save_image_requested, this,
          &DashboardTab::save_image_requested);
}

void DashboardTab::show_pages(const dashboard::DashboardPages& pages) {
  if (view_) view_->show_pages(pages);
}

void DashboardTab::show_rows(const dashboard::RowsShown& rows) {
  if (view_) view_->filter_panel()->set_rows_shown(rows);
}

dashboard::FilterSelection DashboardTab::selection() const {
  return view_ ? view_->filter_panel()->selection() : dashboard::FilterSelection{};
}

void DashboardTab::clear_period_and_product() {
  if (!view_) return;
  view_->filter_panel()->clear_period();
  view_->filter_panel()->set_product_all();
}

void DashboardTab::clear_category_selections() {
  if (!view_) return;
  view_->filter_panel()->clear_category_selection();
  view_->filter_panel()->clear_category2_selection();
}

void DashboardTab::show_results_notice(const QString& text) {
  results_notice_->setText(text);
  // The accessible name follows the text, so a screen reader gets the current notice.
  results_notice_->setAccessibleName(text);
  results_notice_->setVisible(!text.isEmpty());
}

// Nothing here enables the panel again: the lock ends when start() replaces the panel with a new
// one.
void DashboardTab::disable_filters() {
  if (!view_) return;
  view_->filter_panel()->setEnabled(false);
  view_->filter_panel()->setToolTip(kFiltersOffHint);
}

}  // namespace trelmor::desktop
