#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/io/csv_dialect.h"
#include "common/io/postgres_source.h"
#include "common/table/table.h"
#include "desktop/analysis/analysis_run.h"
#include "desktop/analysis/results_storage.h"
#include "desktop/dashboard/model/dashboard_session.h"
#include "desktop/report/report_export.h"
#include "desktop/workbench/column_report.h"
#include "desktop/workbench/data_repair.h"

namespace trelmor::workbench {

// What the workbench holds between the user's operations, without widgets: the working
// table, the results of the last run, the dashboard with its snapshot and cache, the side
// panel's cache key and whether the filters are off. The window and the batch runner both
// drive it, so what the window does is what the batch runner and its golden cases check.
class WorkbenchSession {
 public:
  explicit WorkbenchSession(dashboard::Facilities facilities = {});

  // Loading a table: the file's table becomes the working table. The results, the dashboard
  // and the side panel keep showing the last run, but its filters go off until the next run
  // builds the dashboard again, since they would bring back the last run's rows. A CSV file
  // is read in `dialect`. Throws ReadError; nothing has changed then.
  const Table& load(const std::filesystem::path& path, const CsvDialect& dialect = {});
  // The same for the rows of a query on a PostgreSQL server. Throws ReadError (or
  // PostgresPasswordNeeded); nothing has changed then.
  const Table& load_query(const PostgresQuery& query, const PostgresReadOptions& options = {});
  // The same for a table read elsewhere (a query read on another thread), named as the
  // window shows its source.
  const Table& load_table(Table table, std::string source_name = {});

  // Absent before the first load.
  const Table* working_table() const { return working_ ? &*working_ : nullptr; }
  // The file name the working table was loaded from, and the one the last run's results
  // come from; empty before the first load and before the first run.
  const std::string& table_name() const { return table_name_; }
  const std::string& results_table_name() const { return results_table_name_; }
  // True once another table has been loaded after the last run: the results, the dashboard
  // and the side panel then belong to the table before it.
  bool results_from_another_table() const { return results_load_ && *results_load_ != load_count_; }
  const analysis::ResultsStorage& results() const { return storage_; }
  const dashboard::Facilities& facilities() const { return facilities_; }
  // Absent until the first run that reached its end.
  const dashboard::DashboardSession* dashboard() const {
    return dashboard_ ? &*dashboard_ : nullptr;
  }
  bool filters_off() const { return filters_off_; }
  const std::optional<dashboard::SidePanelKey>& side_panel_key() const { return side_key_; }

  // The data check: every column's storage type, missing and negative cells, as report text;
  // for the column named `date_column`, also the cells that do not read as dates.
  std::string column_report(std::string_view date_column = {}) const;
  // Repairs the working table in place; the count of negative cells changed. Nothing without
  // a working table.
  size_t repair(MissingRepair missing, NegativeRepair negative);

  // The run's checks before anything changes; absent when the run may start.
  std::optional<analysis::ValidationRefusal> check_request(
      const analysis::AnalysisRequest& request) const;
  // One analysis run over the working table, the results emptied first and replaced by the
  // run's. A refused run changes nothing.
  analysis::RunResult run(const analysis::AnalysisRequest& request, const analysis::LogSink& log);

  // The dashboard build at the end of a run: the run's roles, the snapshot of the working
  // table and the filter entries; the filters are on again.
  const dashboard::DashboardSession& build_dashboard(const analysis::ColumnRoles& roles);
  // The chart pages for these statistics and the working table. Throws without a dashboard.
  dashboard::DashboardPages dashboard_pages(const dashboard::StatisticsTables& stats) const;
  // The filter panel's rows line for the working table; absent without a dashboard.
  std::optional<dashboard::RowsShown> rows_shown() const;
  // The closing refresh of a run: the side panel for the working table; nothing without a
  // dashboard or a date role. A failure is thrown.
  std::optional<dashboard::SidePanelModel> refresh_side_panel();

  // The filter action: the working table becomes the snapshot narrowed by `selection`.
  // Nothing without a dashboard or with the filters off.
  std::optional<dashboard::DashboardSession::FilterActionResult> apply_filters(
      const dashboard::FilterSelection& selection);
  // What a reset did, and the side panel over the whole snapshot that ends it, so that the
  // panel and the pages show the same rows.
  struct ResetOutcome : dashboard::DashboardSession::ResetResult {
    std::optional<dashboard::SidePanelModel> side_panel;
    // Kept for whoever shows the pages, to throw once they are shown.
    std::exception_ptr side_panel_failure;
  };
  // The reset: clears `selection` in the reset's order, brings the whole snapshot back and
  // refreshes the side panel for it. Nothing without a dashboard or with the filters off.
  std::optional<ResetOutcome> reset_filters(dashboard::FilterSelection& selection);

  // Writes the last run's results (filters never change them) as a workbook. Throws
  // ReportError; the target file is then as it was.
  report::ExportResult export_report(const std::filesystem::path& path,
                                     const report::ReportCapabilities& capabilities) const;

 private:
  dashboard::Facilities facilities_;
  std::optional<Table> working_;
  analysis::ResultsStorage storage_;
  std::optional<dashboard::DashboardSession> dashboard_;
  std::optional<dashboard::SidePanelKey> side_key_;
  bool filters_off_ = false;
  std::string table_name_;
  std::string results_table_name_;
  // Loads so far, and the load whose table the last run analysed.
  size_t load_count_ = 0;
  std::optional<size_t> results_load_;
};

}  // namespace trelmor::workbench
