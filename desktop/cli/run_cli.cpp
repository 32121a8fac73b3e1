#include "desktop/cli/run_cli.h"

#include <exception>
#include <optional>
#include <variant>

#include "common/io/read_error.h"
#include "common/text/message_text.h"
#include "desktop/analysis/analysis_run.h"
#include "desktop/cli/atomic_file.h"
#include "desktop/cli/cli_arguments.h"
#include "desktop/cli/dashboard_output.h"
#include "desktop/cli/output_paths.h"
#include "desktop/cli/result_json.h"
#include "desktop/report/plain_report.h"
#include "desktop/report/report_error.h"
#include "desktop/report/styled_report.h"
#include "desktop/workbench/workbench_session.h"

namespace trelmor::cli {

namespace {

constexpr const char* kProgram = "brevandt-cli: ";

// The first named role column the table lacks. The GUI's pickers only offer existing
// columns, so only the command line can name a missing one.
std::optional<NamedColumn> first_missing_column(const CliArguments& a, const Table& table) {
  for (const NamedColumn& named : a.named_columns)
    if (!table.has_column(named.column)) return named;
  return std::nullopt;
}

// A table of thousands of columns, or with a name of megabytes, still gets a short message.
constexpr size_t kMostListedColumns = 100;

std::string column_list(const Table& table) {
  const std::vector<ColumnName>& names = table.names();
  std::string list;
  for (size_t i = 0; i < names.size() && i < kMostListedColumns; ++i) {
    if (!list.empty()) list += ", ";
    list += quoted_name(names[i].text);
  }
  if (names.size() > kMostListedColumns)
    list += " and " + std::to_string(names.size() - kMostListedColumns) + " more";
  return list.empty() ? "none" : list;
}

int run_parsed(const CliArguments& a, std::ostream& out, std::ostream& err) {
  // The window's session, driven as the window drives it.
  workbench::WorkbenchSession session;
  try {
    if (a.postgres)
      session.load_query(*a.postgres);
    else
      session.load(a.input, a.csv_dialect);
  } catch (const PostgresPasswordNeeded& e) {
    err << e.what() << " (give it in PGPASSWORD or the password file ~/.pgpass)\n";
    return kExitReadFailure;
  } catch (const ReadError& e) {
    err << e.what() << "\n";
    return kExitReadFailure;
  }
  const Table& table = *session.working_table();
  if (const auto missing = first_missing_column(a, table)) {
    err << kProgram << missing->option << ": no column named " << quoted_name(missing->column)
        << " in " << (a.postgres ? std::string("the query's result") : a.input)
        << "\ncolumns: " << column_list(table) << "\n";
    return kExitUsage;
  }

  std::vector<std::string> log;
  const analysis::RunResult result = session.run(a.request, [&](const std::string& line) {
    out << line << '\n';
    log.push_back(line);
  });
  if (const auto* refusal = std::get_if<analysis::ValidationRefusal>(&result)) {
    err << refusal->title << ": " << refusal->text << "\n";
    return kExitUsage;
  }
  const auto& outcome = std::get<analysis::AnalysisOutcome>(result);
  out.flush();

  // Reports are written also after a failure, like the JSON: the tables stored before it
  // are whole. Their log line goes to the JSON's log too.
  bool written = true;
  try {
    if (a.report_path) {
      report::write_styled_report(outcome.storage, *a.report_path);
      const std::string line = report::styled_report_log_line(*a.report_path);
      out << line << '\n';
      log.push_back(line);
    }
    if (a.plain_report_path) report::write_plain_report(outcome.storage, *a.plain_report_path);
  } catch (const report::ReportError& e) {
    err << kProgram << "the workbook report was not written: " << e.what() << "\n";
    written = false;
  }
  if (a.json_path) {
    try {
      write_file_atomically(*a.json_path, results_json_text(results_json(log, outcome.storage)));
    } catch (const std::exception& e) {
      err << kProgram << e.what() << "\n";
      written = false;
    }
  }
  if (!outcome.failure.empty()) err << "Ошибка анализа: " << outcome.failure << "\n";
  // The window builds its dashboard only at the end of a run that reached it.
  int dashboard_status = kExitSuccess;
  if (a.dashboard_json_path && outcome.completed)
    dashboard_status = write_dashboard_json(a, outcome, session, err);
  else if (a.dashboard_json_path)
    err << kProgram << "the dashboard was not built: the analysis stopped before its end\n";
  if (!written) return kExitReadFailure;
  if (!outcome.failure.empty()) return kExitRunFailure;
  return dashboard_status;
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CliArguments parsed;
  try {
    parsed = parse_cli_arguments(args);
  } catch (const CliUsageError& e) {
    err << kProgram << e.what() << "\n\n" << usage_text();
    return kExitUsage;
  }
  if (parsed.help) {
    out << usage_text();
    return kExitSuccess;
  }
  if (const auto conflict = output_path_conflict(parsed)) {
    err << kProgram << *conflict << "\n";
    return kExitUsage;
  }
  // Log lines on the standard output would be mixed into an output written there.
  std::ostream& log = an_output_is_standard_output(parsed) ? err : out;
  try {
    return run_parsed(parsed, log, err);
  } catch (const std::exception& e) {
    // Nothing below is expected to throw past its own handling; report rather than abort.
    err << kProgram << e.what() << "\n";
    return kExitRunFailure;
  }
}

}  // namespace trelmor::cli
