// The dashboard tab and the summary side panel, filled from a run's statistics. Until the
// chart pages exist these builds keep the run's roles and snapshot and leave both areas empty.
#include <QTabWidget>

#include "desktop/app/trelmor_app.h"

namespace trelmor::desktop {

namespace {

std::optional<std::string> role(const std::string& column) {
  if (column.empty()) return std::nullopt;
  return column;
}

}  // namespace

void TrelmorApp::build_dashboard(const Table& prod_stats, const Table& cat_stats,
                                 const Table& cat2_stats, bool has_profit, double total_sales,
                                 const std::string& date_column, const std::string& cat_column,
                                 const std::string& cat2_column, const std::string& lbl_column) {
  date_col = role(date_column);
  cat_col = role(cat_column);
  cat2_col = role(cat2_column);
  lbl_col = role(lbl_column);
  df_filtered = df;
  cat2_listbox = nullptr;
  rebuild_dashboard(prod_stats, cat_stats, cat2_stats, has_profit, total_sales);
  log(QString("Дашборд успешно построен! 📊"));
}

void TrelmorApp::rebuild_dashboard(const Table&, const Table&, const Table&, bool, double) {}

void TrelmorApp::build_side_dashboard() {}

}  // namespace trelmor::desktop
