// The dashboard tab and the summary side panel, filled from a run's statistics by the
// dashboard library; the window only keeps the roles, the snapshot and the widgets.
#include <QCoreApplication>
#include <QFrame>
#include <QVBoxLayout>
#include <iostream>

#include "desktop/app/report_failure.h"
#include "desktop/app/trelmor_app.h"
#include "desktop/dashboard/model/chart_pages.h"
#include "desktop/dashboard/model/dashboard_filters.h"
#include "desktop/dashboard/view/dashboard_view.h"
#include "desktop/dashboard/view/filter_panel_view.h"
#include "desktop/dashboard/view/side_panel_view.h"

namespace trelmor::desktop {

namespace {

// An empty column name means the role was not chosen; it is stored as nullopt, and
// dashboard_roles() turns it back into an empty text for the dashboard library.
std::optional<std::string> role(const std::string& column) {
  if (column.empty()) return std::nullopt;
  return column;
}

dashboard::Facilities dashboard_facilities(const Facilities& found) {
  return dashboard::Facilities{found.has_calendar_picker, found.has_treemap_layout};
}

// A layout without margins of its own, made at the first fill.
QVBoxLayout* bare_layout(QWidget* area) {
  // A widget can hold one layout, so a later fill must reuse the one made earlier instead of
  // attaching a second.
  if (auto* existing = qobject_cast<QVBoxLayout*>(area->layout())) return existing;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return layout;
}

}  // namespace

dashboard::DashboardRoles TrelmorApp::dashboard_roles() const {
  return dashboard::DashboardRoles{date_col.value_or(""), cat_col.value_or(""),
                                   cat2_col.value_or(""), lbl_col.value_or("")};
}

// The order matters: the old view goes, the roles and the snapshot are stored, the filter panel is
// modelled from both, the widgets are made, and the pages come last through rebuild_dashboard(),
// which needs the new view.
void TrelmorApp::build_dashboard(const Table& prod_stats, const Table& cat_stats,
                                 const Table& cat2_stats, bool has_profit, double total_sales,
                                 const std::string& date_column, const std::string& cat_column,
                                 const std::string& cat2_column, const std::string& lbl_column) {
  // The previous filter panel, notebook and pages go first.
  delete dashboard_view;
  // These pointers were taken from the view just deleted, so they are cleared with it. A null
  // filter_panel also makes the filter action and the reset return early.
  dashboard_view = nullptr;
  filter_panel = nullptr;
  dashboard_nb = nullptr;
  filter_date_from = filter_date_to = nullptr;
  filter_product = nullptr;
  category_listbox = nullptr;

  date_col = role(date_column);
  cat_col = role(cat_column);
  cat2_col = role(cat2_column);
  lbl_col = role(lbl_column);
  cat2_listbox = nullptr;
  // The filter lists are filled from the snapshot, so it is taken before the panel is built.
  df_filtered = df ? *df : Table{};
  // The cache is made anew for the snapshot's row count, so results kept for the previous snapshot
  // cannot be mixed with the new rows.
  dashboard_cache = dashboard::DashboardCache{df_filtered->row_count()};
  // A loaded table had switched the filters off; panel and snapshot now match again.
  dashboard_filters_disabled = false;

  const dashboard::FilterPanelModel panel = dashboard::filter_panel_model(
      *df_filtered, dashboard_roles(), dashboard_facilities(facilities));
  // The callbacks capture this, so the window object must outlive the view. The wrapper receives
  // what apply_filters_and_update() lets through, such as an exception from
  // refresh_side_dashboard(), which runs outside its own try block.
  dashboard::view::DashboardCallbacks callbacks{
      [this] {
        report_failure_and_go_on("apply_filters_and_update",
                                 [this] { apply_filters_and_update(); });
      },
      [this] { report_failure_and_go_on("reset_filters", [this] { reset_filters(); }); }};
  dashboard_view = new dashboard::view::DashboardView(panel, std::move(callbacks), frame_dashboard);
  bare_layout(frame_dashboard)->addWidget(dashboard_view);
  filter_panel = dashboard_view->filter_panel();
  filter_date_from = filter_panel->date_from();
  filter_date_to = filter_panel->date_to();
  category_listbox = filter_panel->category_list();
  cat2_listbox = filter_panel->category2_list();
  filter_product = filter_panel->product_box();
  dashboard_nb = dashboard_view->notebook();

  rebuild_dashboard(prod_stats, cat_stats, cat2_stats, has_profit, total_sales);
  log(QString("Дашборд успешно построен! 📊"));
}

// The filter action and the reset call this too, with regrouped statistics: it replaces the pages
// and leaves the filter panel and the user's choices alone. dashboard_view must exist, so
// build_dashboard() has to run first.
void TrelmorApp::rebuild_dashboard(const Table& prod_stats, const Table& cat_stats,
                                   const Table& cat2_stats, bool has_profit, double total_sales) {
  const dashboard::StatisticsTables stats{prod_stats, cat_stats, cat2_stats, has_profit,
                                          total_sales};
  const dashboard::DashboardPages pages =
      dashboard::build_chart_pages(stats, dashboard_roles(), df ? &*df : nullptr,
                                   dashboard_facilities(facilities), &dashboard_cache);
  // The dynamics page's caught failure.
  for (const std::string& line : pages.output_lines) std::cout << line << std::endl;
  dashboard_view->show_pages(pages);
  // Paints the new pages before the caller goes on. User input stays queued, so a click cannot
  // start a second filter action inside this one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Builds without the cache, and when there is no model the panel on screen stays as it was.
void TrelmorApp::build_side_dashboard() {
  const std::optional<dashboard::SidePanelModel> model =
      dashboard::build_side_panel(df ? &*df : nullptr, dashboard_roles(), last_dashboard_key);
  if (!model) return;
  show_side_panel(*model);
}

void TrelmorApp::refresh_side_dashboard() {
  const std::optional<dashboard::SidePanelModel> model = dashboard::refresh_side_panel(
      df ? &*df : nullptr, dashboard_roles(), last_dashboard_key, &dashboard_cache);
  if (!model) {
    // Nothing to build (no table or no date role): the key stays forgotten.
    last_dashboard_key.reset();
    return;
  }
  show_side_panel(*model);
}

// The view is made for the first model and refilled for later ones; dashboard_side is its parent
// and so deletes it.
void TrelmorApp::show_side_panel(const dashboard::SidePanelModel& model) {
  if (side_panel_view == nullptr) {
    side_panel_view = new dashboard::view::SidePanelView(dashboard_side);
    bare_layout(dashboard_side)->addWidget(side_panel_view);
  }
  side_panel_view->show_model(model);
}

}  // namespace trelmor::desktop
