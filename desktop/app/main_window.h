#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <optional>
#include <string>

#include "desktop/dashboard/model/dashboard_inputs.h"
#include "desktop/dashboard/model/dashboard_session.h"
#include "desktop/report/report_export.h"
#include "desktop/workbench/workbench_session.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QTabWidget;

namespace trelmor::desktop {

class DashboardTab;
class DataCheckDialog;
class SettingsTab;
class UserDialogs;

// The desktop program's main window "Trelmor v6.91 (Enhanced Analysis)". It holds the
// workbench session and two tabs that own their controls; it runs what the tabs ask for
// through the session and shows the outcome: boxes, log lines, pages and the side panel.
//
// Where the old application object's names went:
//   df, results_storage                 -> session().working_table(), session().results()
//   df_filtered, date_col .. lbl_col    -> session().dashboard()->snapshot(), ->roles()
//   last_dashboard_key, dashboard_cache -> session().side_panel_key(), the dashboard session
//   dashboard_filters_disabled          -> session().filters_off()
//   _build_main_tab, _combo, toggle_inputs, chk_vars, calc_mode and the settings widgets
//                                       -> SettingsTab (object names "btn_check",
//                                          "combo_cat", "chk_vars.forecast", ...)
//   analysis_request_from_settings      -> SettingsTab::request()
//   build_dashboard, rebuild_dashboard  -> WorkbenchSession::build_dashboard and
//                                          dashboard_pages, shown by DashboardTab
//   dashboard_nb, filter_panel, filter_date_from .. cat2_listbox
//                                       -> DashboardTab (object names kept)
//   apply_filters_and_update, reset_filters
//                                       -> WorkbenchSession::apply_filters, reset_filters
//   build_side_dashboard, refresh_side_dashboard, show_side_panel
//                                       -> WorkbenchSession::refresh_side_panel, shown by
//                                          SettingsTab::show_side_panel
//   load_file, open_data_check, run_analysis, export_excel, _export_excel_fallback, log
//                                       -> the private slots below, over the session
//   _get_single_sheet_description       -> analysis::get_single_sheet_description
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The dialogs, the optional facilities and the workbook styling are handed in so that tests
  // can replace them.
  explicit MainWindow(UserDialogs& dialogs, dashboard::Facilities facilities = {},
                      report::ReportCapabilities report_capabilities = {},
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  const workbench::WorkbenchSession& session() const { return session_; }

  // Appends one line to the log pane, keeps its end in view and lets the window repaint
  // (not take input), so lines show one by one during a long operation.
  void log(const QString& message);
  void log(const std::string& message) { log(QString::fromStdString(message)); }

 protected:
  // A table file dropped on the window loads as if chosen in the open dialog.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private slots:
  void load_file();
  // "Из базы данных…": the rows of a query become the working table, as a file's would.
  void load_query();
  void open_data_check();
  void run_analysis();
  void export_excel();
  void apply_filters();
  void reset_filters();
  // A chart's "Сохранить как PNG…".
  void save_chart_image(const QImage& image, const QString& title);

 private:
  void load_path(const QString& path);
  // Offers to read a CSV file in the spreadsheet dialect its bytes suggest and, agreed, loads
  // it so: the table; nullptr when that load failed (its box shown); nothing when there was
  // no offer or the user declined.
  std::optional<const Table*> load_in_offered_dialect(const std::filesystem::path& file);
  // The pickers, the status line and the filters after a load.
  void show_loaded_table(const Table& table);
  void repair(workbench::MissingRepair missing, workbench::NegativeRepair negative);
  void build_dashboard(const analysis::AnalysisOutcome& outcome);
  void show_pages(const dashboard::DashboardPages& pages);
  void show_filter_action(const dashboard::DashboardSession::FilterActionResult& action);
  void refresh_side_panel();
  // The filter panel's count of the rows the filters leave.
  void show_rows_shown();
  void export_plain_report(const QString& path);
  // After a load over analysed results: the dashboard tab and the log say which table the
  // results on screen come from; nothing otherwise.
  void show_results_source();
  // The analysed table's file name without its ending, the root of the suggested report name.
  QString analysed_table_root() const;

  workbench::WorkbenchSession session_;
  const report::ReportCapabilities report_capabilities_;
  UserDialogs& dialogs_;
  QTabWidget* notebook_;
  SettingsTab* settings_;
  DashboardTab* dashboard_;
  // The open data check dialog, while it is open.
  QPointer<DataCheckDialog> data_check_dialog_;
};

}  // namespace trelmor::desktop
