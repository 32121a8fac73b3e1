/*
 * Holds one working table and passes it through loading, repair, analysis, the dashboard and
 * export. Loading replaces only the table and its name, so earlier results and the dashboard
 * remain; a load counter tells whether they still belong to the current table. A run fills the
 * stored results, and a separate build then makes the dashboard from the working table. Filter
 * actions write back into that same working table, so a later run or column check sees the
 * filtered rows.
 */
#include "desktop/workbench/workbench_session.h"

#include <stdexcept>
#include <utility>

#include "common/io/table_loader.h"

namespace trelmor::workbench {

WorkbenchSession::WorkbenchSession(dashboard::Facilities facilities) : facilities_(facilities) {}

const Table& WorkbenchSession::load(const std::filesystem::path& path, const CsvDialect& dialect) {
  // The file is read before load_table touches any member, so an exception from reading leaves the
  // session as it was.
  return load_table(load_table_file(path, dialect), path.filename().string());
}

const Table& WorkbenchSession::load_query(const PostgresQuery& query,
                                          const PostgresReadOptions& options) {
  PostgresTable read = read_postgres_query(query, options);
  return load_table(std::move(read.table), std::move(read.source_name));
}

const Table& WorkbenchSession::load_table(Table table, std::string source_name) {
  working_ = std::move(table);
  table_name_ = std::move(source_name);
  ++load_count_;
  // Without a dashboard there are no filters to turn off. With one, its snapshot comes from the
  // earlier table, and filtering would overwrite the table just loaded.
  if (dashboard_) filters_off_ = true;
  return *working_;
}

std::string WorkbenchSession::column_report(std::string_view date_column) const {
  if (!working_) return format_column_report({});
  return format_column_report(check_columns(*working_, date_column));
}

size_t WorkbenchSession::repair(MissingRepair missing, NegativeRepair negative) {
  if (!working_) return 0;
  return repair_table(*working_, missing, negative);
}

std::optional<analysis::ValidationRefusal> WorkbenchSession::check_request(
    const analysis::AnalysisRequest& request) const {
  return analysis::validate_request(working_table(), request);
}

analysis::RunResult WorkbenchSession::run(const analysis::AnalysisRequest& request,
                                          const analysis::LogSink& log) {
  Table* working = working_ ? &*working_ : nullptr;
  // A refusal returns before the stored results, their name or their load number change.
  if (auto refusal = analysis::validate_request(working, request)) return std::move(*refusal);
  // The last run's tables go before the new run makes its own.
  storage_ = {};
  results_table_name_ = table_name_;
  // Set before the analysis starts, so if it throws, the session names this table as the source of
  // the now empty results.
  results_load_ = load_count_;
  analysis::RunResult result = analysis::run_analysis(working, request, log);
  // Any other kind of result leaves the storage empty. The outcome is read through a const
  // pointer, so the caller's result keeps its own storage.
  if (const auto* outcome = std::get_if<analysis::AnalysisOutcome>(&result))
    storage_ = outcome->storage;
  return result;
}

const dashboard::DashboardSession& WorkbenchSession::build_dashboard(
    const analysis::ColumnRoles& roles) {
  // The previous dashboard and its cache go first, so two snapshots never live at once.
  dashboard_.reset();
  filters_off_ = false;
  const dashboard::DashboardRoles dashboard_roles{roles.date, roles.category, roles.second_category,
                                                  roles.product};
  // The conditional yields a new Table, so the dashboard is built from a copy and not from the
  // working table itself. If the construction throws, no dashboard is left.
  dashboard_.emplace(working_ ? *working_ : Table{}, dashboard_roles, facilities_);
  return *dashboard_;
}

dashboard::DashboardPages WorkbenchSession::dashboard_pages(
    const dashboard::StatisticsTables& stats) const {
  if (!dashboard_) throw std::logic_error("the dashboard has not been built");
  return dashboard_->pages(stats, working_table());
}

std::optional<dashboard::RowsShown> WorkbenchSession::rows_shown() const {
  if (!dashboard_ || !working_) return std::nullopt;
  return dashboard_->rows_shown(*working_);
}

std::optional<dashboard::SidePanelModel> WorkbenchSession::refresh_side_panel() {
  if (!dashboard_ || !working_) {
    // Dropping the key here keeps a panel that no longer applies from being matched by a later
    // refresh.
    side_key_.reset();
    return std::nullopt;
  }
  return dashboard_->side_panel(*working_, side_key_);
}

std::optional<dashboard::DashboardSession::FilterActionResult> WorkbenchSession::apply_filters(
    const dashboard::FilterSelection& selection) {
  if (!dashboard_ || filters_off_) return std::nullopt;
  // A dashboard can be built with no table loaded, so an empty one is made here for the action to
  // write into.
  if (!working_) working_.emplace();
  return dashboard_->apply_filters(selection, *working_, side_key_);
}

std::optional<WorkbenchSession::ResetOutcome> WorkbenchSession::reset_filters(
    dashboard::FilterSelection& selection) {
  if (!dashboard_ || filters_off_) return std::nullopt;
  if (!working_) working_.emplace();
  ResetOutcome outcome{dashboard_->reset(selection, *working_, side_key_), std::nullopt, nullptr};
  // Without this the panel would keep what the last filter action (or the reset's own
  // product write) built, and contradict the pages' totals.
  try {
    outcome.side_panel = refresh_side_panel();
  } catch (...) {
    // The table and the selection have already been reset by now, so the failure travels with the
    // outcome instead of hiding what was done.
    outcome.side_panel_failure = std::current_exception();
  }
  return outcome;
}

report::ExportResult WorkbenchSession::export_report(
    const std::filesystem::path& path, const report::ReportCapabilities& capabilities) const {
  // The stored results are exported, not the working table, so a load or repair after the run does
  // not alter the workbook's data.
  return report::export_report(storage_, path, capabilities);
}

}  // namespace trelmor::workbench
