/*
 * Keeps one fixed copy of the run's table and starts every filter action and reset from it, so
 * narrowings never pile up. A filter action narrows that copy, draws the pages from the regrouped
 * statistics, then refreshes the side panel; a reset walks the list from reset_effects and ends on
 * the whole copy. The caller owns the working table, the selection and the side panel key, which
 * are overwritten in place. The methods are const, yet they fill and empty the shared cache_ as
 * they go.
 */
#include "desktop/dashboard/model/dashboard_session.h"

#include <utility>

#include "desktop/dashboard/model/chart_pages.h"

namespace trelmor::dashboard {

// The initialisers run in the order the header declares the members: panel_ reads roles_ and
// snapshot_, and colours_ reads panel_, so moving a declaration there would read unbuilt members.
DashboardSession::DashboardSession(const Table& working, DashboardRoles roles,
                                   Facilities facilities)
    : roles_(std::move(roles)),
      facilities_(facilities),
      snapshot_(working),
      panel_(filter_panel_model(snapshot_, roles_, facilities_)),
      colours_(panel_.categories ? CategoryColours(panel_.categories->texts) : CategoryColours()) {}

DashboardPages DashboardSession::pages(const StatisticsTables& stats, const Table* working) const {
  // A snapshot that is itself empty passes on to the ordinary pages: 0 of 500 rows gives the
  // notice, 0 of 0 does not.
  if (working != nullptr && working->row_count() == 0 && snapshot_.row_count() > 0)
    return no_matching_rows_pages();
  return build_chart_pages(stats, roles_, working, facilities_, &cache_, &colours_);
}

RowsShown DashboardSession::rows_shown(const Table& working) const {
  RowsShown rows{working.row_count(), snapshot_.row_count(), 0};
  if (roles_.date_col.empty() || !working.has_column(roles_.date_col)) return rows;
  const std::vector<std::string> read = dynamics_columns(roles_.date_col);
  // The pointer is tested, not the count, so a stored 0 is a hit too.
  if (const size_t* known = cache_.undated.find(working, read)) {
    rows.undated = *known;
  } else {
    rows.undated = rows_without_date(working, roles_.date_col);
    cache_.undated.store(cache_.whole_rows, working, read, rows.undated);
  }
  return rows;
}

std::optional<SidePanelModel> DashboardSession::side_panel(
    const Table& working, std::optional<SidePanelKey>& side_key) const {
  std::optional<SidePanelModel> model = refresh_side_panel(&working, roles_, side_key, &cache_);
  // Nothing to build (no date role): the key stays forgotten.
  if (!model) side_key.reset();
  return model;
}

DashboardSession::FilterActionResult DashboardSession::apply_filters(
    const FilterSelection& selection, Table& working, std::optional<SidePanelKey>& side_key) const {
  FilterActionResult result;
  // The action reads the snapshot only, and its result replaces the working table on every
  // path: the last action's rows go first, so two narrowed copies never live at once.
  working = snapshot_;
  cache_.forget_narrowed();
  FilteredWorkingTable filtered = filter_working_table(snapshot_, roles_, selection, &cache_);
  // On a failure this is the partly filtered table, and the side panel below is still refreshed
  // from it.
  working = std::move(filtered.working);
  if (filtered.failure_line) {
    result.output_lines.push_back(*filtered.failure_line);
  } else {
    try {
      result.pages = pages(*filtered.stats, &working);
      // Moved only after pages() has read the statistics; when that call throws, both results stay
      // absent.
      result.stats = std::move(filtered.stats);
      for (const std::string& line : result.pages->output_lines)
        result.output_lines.push_back(line);
    } catch (const std::exception& e) {
      result.pages.reset();
      result.output_lines.push_back(std::string("Ошибка при фильтрации: ") + e.what());
    }
  }
  try {
    result.side_panel = side_panel(working, side_key);
  } catch (const std::exception&) {
    result.side_panel_failure = std::current_exception();
  }
  return result;
}

DashboardSession::ResetResult DashboardSession::reset(FilterSelection& selection, Table& working,
                                                      std::optional<SidePanelKey>& side_key) const {
  ResetResult result;
  for (ResetEffect effect : reset_effects(roles_)) {
    switch (effect) {
      case ResetEffect::ClearPeriodTexts:
        selection.date_from.clear();
        selection.date_to.clear();
        break;
      case ResetEffect::SetProductToAll:
        selection.product.reset();
        // The period is already cleared here and the product is absent, so this run narrows by the
        // categories alone.
        if (!roles_.lbl_col.empty()) {
          result.product_write = apply_filters(selection, working, side_key);
          // Leaving here keeps the category selections and the narrowed working table as they are.
          if (result.product_write->side_panel_failure)
            std::rethrow_exception(result.product_write->side_panel_failure);
        }
        break;
      case ResetEffect::ClearCategorySelection: selection.categories.clear(); break;
      case ResetEffect::ClearCategory2Selection: selection.categories2.clear(); break;
      case ResetEffect::RestoreSnapshot:
        // Must come before the rebuild, which regroups and draws whatever `working` holds.
        working = snapshot_;
        // The narrowed table is gone; its results would only hold its columns.
        cache_.forget_narrowed();
        break;
      case ResetEffect::RegroupStatistics: break;  // together with the rebuild below
      case ResetEffect::RebuildPages:
        result.pages = pages(regroup_statistics(working, roles_, &cache_), &working);
        break;
    }
  }
  return result;
}

// Five effects without category roles, seven with both. The order matters to reset(): the product
// write must find the period cleared, and the rebuild must find the snapshot restored.
std::vector<ResetEffect> reset_effects(const DashboardRoles& roles) {
  std::vector<ResetEffect> effects;
  effects.reserve(7);
  effects.push_back(ResetEffect::ClearPeriodTexts);
  effects.push_back(ResetEffect::SetProductToAll);
  if (!roles.cat_col.empty()) effects.push_back(ResetEffect::ClearCategorySelection);
  if (!roles.cat2_col.empty()) effects.push_back(ResetEffect::ClearCategory2Selection);
  effects.push_back(ResetEffect::RestoreSnapshot);
  effects.push_back(ResetEffect::RegroupStatistics);
  effects.push_back(ResetEffect::RebuildPages);
  return effects;
}

}  // namespace trelmor::dashboard
