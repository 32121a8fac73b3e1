#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/table/table.h"
#include "desktop/dashboard/model/category_colours.h"
#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_cache.h"
#include "desktop/dashboard/model/dashboard_filters.h"
#include "desktop/dashboard/model/dashboard_inputs.h"
#include "desktop/dashboard/model/side_panel.h"

namespace trelmor::dashboard {

// The dashboard's state between two analysis runs, without widgets: the roles of the run,
// the snapshot every filter starts from, and the filter panel's entries. The workbench
// session keeps the working table and the side panel's cache key and hands them in.
class DashboardSession {
 public:
  // build_dashboard's first steps: store the roles, take the snapshot, make the filter entries.
  DashboardSession(const Table& working, DashboardRoles roles, Facilities facilities);

  const DashboardRoles& roles() const { return roles_; }
  const Facilities& facilities() const { return facilities_; }
  const Table& snapshot() const { return snapshot_; }
  const FilterPanelModel& filter_panel() const { return panel_; }

  // rebuild_dashboard: the chart pages for these statistics and the working table. When the
  // filters left no row of a snapshot that has rows, the one notice that says so.
  DashboardPages pages(const StatisticsTables& stats, const Table* working) const;

  // The filter panel's rows line for the working table: its rows of the snapshot's, and with
  // a date role how many of them have no readable date.
  RowsShown rows_shown(const Table& working) const;

  // The side panel's refresh for the working table (at a run's end and after a filter
  // action); nothing without a date role. A failure is thrown.
  std::optional<SidePanelModel> side_panel(const Table& working,
                                           std::optional<SidePanelKey>& side_key) const;

  struct FilterActionResult {
    // Steps 1 to 8: the new pages; absent when the guarded steps failed.
    std::optional<DashboardPages> pages;
    std::optional<StatisticsTables> stats;  // what the pages were drawn from
    // Lines for standard output: the filter failure, the dynamics page's failure.
    std::vector<std::string> output_lines;
    // Step 9, outside the guard: its failure is kept here, for whoever shows the pages to
    // throw once they are shown.
    std::optional<SidePanelModel> side_panel;
    std::exception_ptr side_panel_failure;
  };

  // apply_filters_and_update: `working` becomes the snapshot narrowed by the selection,
  // the pages are redrawn and the side panel refreshed.
  FilterActionResult apply_filters(const FilterSelection& selection, Table& working,
                                   std::optional<SidePanelKey>& side_key) const;

  struct ResetResult {
    // What the filter action started by the product write built (only with a product
    // role): its pages are replaced at once, its side panel stays.
    std::optional<FilterActionResult> product_write;
    DashboardPages pages;  // the whole snapshot
  };

  // reset_filters: clears `selection` in the order of the reset, and with a product role
  // runs the filter action at the product write, with the category selections still in
  // force; then `working` becomes the whole snapshot. A side-panel failure of the product
  // write is thrown, and the reset ends there.
  ResetResult reset(FilterSelection& selection, Table& working,
                    std::optional<SidePanelKey>& side_key) const;

 private:
  DashboardRoles roles_;
  Facilities facilities_;
  Table snapshot_;
  FilterPanelModel panel_;
  // The run's categories in list order: their colours on the pie and the treemap.
  CategoryColours colours_;
  // Results of the whole snapshot and of the last action, reused by the next when it reads
  // the same columns.
  mutable DashboardCache cache_{snapshot_.row_count()};
};

// The effects of a reset in order, for the window to wire to its widgets.
enum class ResetEffect {
  ClearPeriodTexts,         // nothing fires
  SetProductToAll,          // with a product role its write watch runs the filter action
  ClearCategorySelection,   // only when the list exists; nothing fires
  ClearCategory2Selection,  // only when the list exists; nothing fires
  RestoreSnapshot,          // the working table becomes a copy of the snapshot
  RegroupStatistics,
  RebuildPages,
};

std::vector<ResetEffect> reset_effects(const DashboardRoles& roles);

}  // namespace trelmor::dashboard
