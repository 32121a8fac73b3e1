#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/io/csv_dialect.h"
#include "common/io/postgres_source.h"
#include "desktop/analysis/analysis_request.h"

namespace trelmor::cli {

// A command line that cannot be run as given; the message names the offending argument.
class CliUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One column role named on the command line, with the option that named it.
struct NamedColumn {
  std::string option;  // "--sales", "--category", ...
  std::string column;
};

// One filter action of the dashboard, applied after the run before the models are written.
struct DashboardFilterArguments {
  std::string from;
  std::string to;
  std::vector<std::string> categories;   // --filter-category, repeatable
  std::vector<std::string> categories2;  // --filter-category2, repeatable
  std::optional<std::string> product;

  bool any() const {
    return !from.empty() || !to.empty() || !categories.empty() || !categories2.empty() ||
           product.has_value();
  }
};

struct CliArguments {
  bool help = false;
  std::string input;
  CsvDialect csv_dialect;  // the strict one unless --csv-encoding, --csv-separator, --csv-decimal
  // In place of INPUT: a query and the server it runs on (--postgres CONNINFO --query SQL).
  std::optional<PostgresQuery> postgres;
  analysis::AnalysisRequest request;  // every option on except the disabled ones
  std::optional<std::string> json_path;
  std::optional<std::string> report_path;        // the styled workbook
  std::optional<std::string> plain_report_path;  // the plain workbook
  std::optional<std::string> dashboard_json_path;
  DashboardFilterArguments filters;
  // The column roles given, in the order of the usage text.
  std::vector<NamedColumn> named_columns;
};

// Reads the arguments after the program name. Throws CliUsageError for an unknown or
// repeated option (only --filter-category and --filter-category2 repeat), a filter option
// without --dashboard-json or without its column role, a missing or empty value (only
// --postgres may be empty: libpq's environment then says where), a second INPUT or none,
// INPUT together with --postgres, --postgres without --query or the other way round, an
// unknown --mode or
// --disable key, and a measure option of the other mode. With -h/--help the rest may be
// incomplete.
CliArguments parse_cli_arguments(const std::vector<std::string>& args);

// The usage text, ending in a newline.
const std::string& usage_text();

}  // namespace trelmor::cli
