/*
 * Decides whether a remembered result still fits a table, by comparing the identity of the columns
 * it was computed from instead of their values. A ColumnsKey is built when a result is stored and
 * asked through matches at each later look-up. The functions at the end give the column names for
 * each kind of result, and storing and finding must use the same list in the same order.
 */
#include "desktop/dashboard/model/dashboard_cache.h"

#include "desktop/analysis/column_names.h"

#include <algorithm>

namespace trelmor::dashboard {

ColumnsKey::ColumnsKey(const Table& source, std::vector<std::string> names)
    : names_(std::move(names)), rows_(source.row_count()), set_(true) {
  for (const std::string& name : names_) {
    const bool present = !name.empty() && source.has_column(name);
    present_.push_back(present);
  }
  // Share the columns themselves rather than copies: select_columns keeps the objects.
  std::vector<std::string> kept;
  // A name can occur twice, as when two roles use one column, but is selected once. present_ still
  // has one flag per entry of names_.
  for (size_t i = 0; i < names_.size(); ++i)
    if (present_[i] && std::find(kept.begin(), kept.end(), names_[i]) == kept.end())
      kept.push_back(names_[i]);
  held_ = source.select_columns(kept);
}

bool ColumnsKey::matches(const Table& table, const std::vector<std::string>& names) const {
  if (!set_ || table.row_count() != rows_ || names != names_) return false;
  for (size_t i = 0; i < names_.size(); ++i) {
    const bool present = !names_[i].empty() && table.has_column(names_[i]);
    if (present != present_[i]) return false;
    // Compares addresses, not contents: a rebuilt column with equal values counts as different and
    // only costs a new computation.
    if (present && &table.column(names_[i]) != &held_.column(names_[i])) return false;
  }
  return true;
}

std::vector<std::string> statistics_columns(const DashboardRoles& roles) {
  return {roles.lbl_col, roles.cat_col, roles.cat2_col, analysis::column_name::kSales,
          analysis::column_name::kProfit};
}

std::vector<std::string> dynamics_columns(const std::string& date_col) {
  return {date_col, analysis::column_name::kSales};
}

std::vector<std::string> side_panel_columns(const DashboardRoles& roles) {
  return {roles.date_col, roles.lbl_col, roles.cat_col, analysis::column_name::kSales,
          analysis::column_name::kProfit};
}

std::vector<std::string> all_columns(const Table& table, const std::string& date_col) {
  std::vector<std::string> names = table.name_texts();
  names.push_back(date_col);
  return names;
}

}  // namespace trelmor::dashboard
