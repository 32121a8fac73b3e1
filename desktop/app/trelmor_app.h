#pragma once

#include <QPointer>
#include <QString>
#include <map>
#include <optional>
#include <string>

#include "common/table/table.h"
#include "desktop/analysis/results_storage.h"
#include "desktop/app/facilities.h"
#include "desktop/dashboard/model/dashboard_cache.h"
#include "desktop/dashboard/model/dashboard_inputs.h"
#include "desktop/dashboard/model/side_panel.h"
#include "desktop/report/report_export.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QWidget;

namespace trelmor::dashboard::view {
class DashboardView;
class FilterPanelView;
class SidePanelView;
}  // namespace trelmor::dashboard::view

namespace trelmor::desktop {

class DataCheckDialog;
class UserDialogs;

// The desktop program's one application object. It owns the working table, the column roles
// and options on the settings tab, the results storage, the dashboard state and every widget.
// Each operation lives in a file of its own and calls the libraries for its logic.
class TrelmorApp {
 public:
  // Builds the whole window inside `main_window`. The dialogs, the optional facilities and
  // the workbook styling are handed in so that tests can replace them.
  TrelmorApp(QMainWindow* main_window, UserDialogs& dialogs, Facilities facilities = {},
             report::ReportCapabilities report_capabilities = {});
  TrelmorApp(const TrelmorApp&) = delete;
  TrelmorApp& operator=(const TrelmorApp&) = delete;

  // Appends one line to the log pane, keeps its end in view and lets the window repaint
  // (not take input), so lines show one by one during a long operation.
  void log(const QString& message);
  void log(const std::string& message) { log(QString::fromStdString(message)); }

  void _build_main_tab();
  QComboBox* _combo(QWidget* parent, QGridLayout* grid, const QString& caption, int row);
  void toggle_inputs();
  void load_file();
  void open_data_check();
  void run_analysis();
  std::string _get_single_sheet_description(const std::string& name) const;
  void build_dashboard(const Table& prod_stats, const Table& cat_stats, const Table& cat2_stats,
                       bool has_profit, double total_sales, const std::string& date_col,
                       const std::string& cat_col, const std::string& cat2_col,
                       const std::string& lbl_col);
  void rebuild_dashboard(const Table& prod_stats, const Table& cat_stats, const Table& cat2_stats,
                         bool has_profit, double total_sales);
  void build_side_dashboard();
  // The closing refresh of a run and of a filter action: build_side_dashboard, forget the
  // cache key, build_side_dashboard again; the panel is computed once.
  void refresh_side_dashboard();
  void show_side_panel(const dashboard::SidePanelModel& model);
  void apply_filters_and_update();
  void reset_filters();
  // After another table is loaded the filters would bring back the last run's rows under the
  // new file's name; they stay off until the next run rebuilds the dashboard.
  void disable_dashboard_filters();
  dashboard::DashboardRoles dashboard_roles() const;
  void export_excel();
  void _export_excel_fallback(const QString& path);

  // Window.
  QMainWindow* root = nullptr;
  QTabWidget* notebook = nullptr;
  QWidget* frame_main = nullptr;
  QWidget* frame_dashboard = nullptr;

  // Settings tab.
  QScrollArea* settings_column = nullptr;
  QFrame* dashboard_side = nullptr;
  QPushButton* btn_load = nullptr;
  QPushButton* btn_check = nullptr;
  QLabel* lbl_status = nullptr;
  QComboBox* combo_cat = nullptr;
  QComboBox* combo_cat2 = nullptr;
  QComboBox* combo_label = nullptr;
  QComboBox* combo_date = nullptr;
  QComboBox* combo_cost = nullptr;
  QString calc_mode = "sum";  // "sum": a sales column; "calc": unit price times quantity
  QRadioButton* radio_sum = nullptr;
  QRadioButton* radio_calc = nullptr;
  QGridLayout* columns_grid = nullptr;
  QLabel* lbl_param1 = nullptr;
  QComboBox* combo_param1 = nullptr;
  QLabel* lbl_param2 = nullptr;
  QComboBox* combo_param2 = nullptr;
  QPushButton* btn_analyze = nullptr;
  QPushButton* btn_export = nullptr;
  QPlainTextEdit* txt_log = nullptr;

  // Data.
  std::optional<Table> df;
  analysis::ResultsStorage results_storage;
  // One check button per analysis option key, ticked when the option is on.
  std::map<std::string, QCheckBox*> chk_vars;

  // Dashboard state, absent until the first dashboard build.
  std::optional<dashboard::SidePanelKey> last_dashboard_key;
  QTabWidget* dashboard_nb = nullptr;
  std::optional<std::string> date_col, cat_col, cat2_col, lbl_col;
  std::optional<Table> df_filtered;
  // Results of the snapshot and the last filter action; emptied at every dashboard build.
  dashboard::DashboardCache dashboard_cache;
  dashboard::view::DashboardView* dashboard_view = nullptr;
  dashboard::view::FilterPanelView* filter_panel = nullptr;
  dashboard::view::SidePanelView* side_panel_view = nullptr;
  // The filter widgets of the panel; absent for a role not chosen.
  QLineEdit* filter_date_from = nullptr;
  QLineEdit* filter_date_to = nullptr;
  QComboBox* filter_product = nullptr;
  QListView* category_listbox = nullptr;
  QListView* cat2_listbox = nullptr;
  // Set by a load after the last dashboard build, cleared by the next build.
  bool dashboard_filters_disabled = false;

  // The open data check dialog, while it is open.
  QPointer<DataCheckDialog> data_check_dialog;

  const Facilities facilities;
  const report::ReportCapabilities report_capabilities;
  UserDialogs& dialogs;
};

}  // namespace trelmor::desktop
