// The dashboard's filter action and reset: the working table becomes the snapshot narrowed by
// the filter panel's values (or the whole snapshot), the pages are redrawn from statistics
// regrouped from it, and the side panel follows the filter action.
#include <exception>
#include <iostream>

#include "desktop/app/trelmor_app.h"
#include "desktop/dashboard/model/dashboard_filters.h"
#include "desktop/dashboard/model/dashboard_session.h"
#include "desktop/dashboard/view/filter_panel_view.h"

namespace trelmor::desktop {

namespace {

constexpr const char* kFiltersOffHint =
    "Фильтры относятся к таблице последнего анализа. Запустите анализ, чтобы фильтровать "
    "загруженную таблицу.";

}  // namespace

void TrelmorApp::apply_filters_and_update() {
  if (!filter_panel || !df_filtered || dashboard_filters_disabled) return;
  try {
    const dashboard::FilterSelection selection = filter_panel->selection();
    // The action reads the snapshot only, and its result replaces the working table on every
    // path: the last action's rows go first, so two narrowed copies never live at once.
    df = *df_filtered;
    dashboard_cache.forget_narrowed();
    dashboard::FilteredWorkingTable filtered = dashboard::filter_working_table(
        *df_filtered, dashboard_roles(), selection, &dashboard_cache);
    df = std::move(filtered.working);
    if (filtered.failure_line) {
      std::cout << *filtered.failure_line << std::endl;
    } else {
      const dashboard::StatisticsTables& s = *filtered.stats;
      rebuild_dashboard(s.prod_stats, s.cat_stats, s.cat2_stats, s.has_profit, s.total_sales);
    }
  } catch (const std::exception& e) {
    std::cout << "Ошибка при фильтрации: " << e.what() << std::endl;
  }
  // Outside the guard: a failure here goes to the caller.
  refresh_side_dashboard();
}

void TrelmorApp::reset_filters() {
  if (!filter_panel || !df_filtered || dashboard_filters_disabled) return;
  const dashboard::DashboardRoles roles = dashboard_roles();
  dashboard::StatisticsTables stats;
  for (const dashboard::ResetEffect effect : dashboard::reset_effects(roles)) {
    switch (effect) {
      case dashboard::ResetEffect::ClearPeriodTexts: filter_panel->clear_period(); break;
      case dashboard::ResetEffect::SetProductToAll:
        filter_panel->set_product_all();
        // The product box's write watch: the filter action, category selections still on.
        if (lbl_col) apply_filters_and_update();
        break;
      case dashboard::ResetEffect::ClearCategorySelection:
        filter_panel->clear_category_selection();
        break;
      case dashboard::ResetEffect::ClearCategory2Selection:
        filter_panel->clear_category2_selection();
        break;
      case dashboard::ResetEffect::RestoreSnapshot:
        df = *df_filtered;
        // The narrowed table is gone; its results would only hold its columns.
        dashboard_cache.forget_narrowed();
        break;
      case dashboard::ResetEffect::RegroupStatistics:
        stats = dashboard::regroup_statistics(*df, roles, &dashboard_cache);
        break;
      case dashboard::ResetEffect::RebuildPages:
        rebuild_dashboard(stats.prod_stats, stats.cat_stats, stats.cat2_stats, stats.has_profit,
                          stats.total_sales);
        break;
    }
  }
}

void TrelmorApp::disable_dashboard_filters() {
  if (!filter_panel) return;
  dashboard_filters_disabled = true;
  filter_panel->setEnabled(false);
  filter_panel->setToolTip(kFiltersOffHint);
}

}  // namespace trelmor::desktop
