/*
 * Turns the argument strings into a CliArguments in two stages. One loop splits them into INPUT,
 * the help flag, the category filters, which go straight into the result, and a map from option
 * name to value. The helpers then read that map in a fixed order: source, CSV dialect, mode,
 * column roles, disabled options, output paths and filters. The order matters because the role
 * checks read the mode, and the filter checks read the roles and the dashboard path. A broken rule
 * ends the parse with a CliUsageError. The usage text takes its option keys from the analysis
 * option table.
 */
#include "desktop/cli/cli_arguments.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace trelmor::cli {

namespace {

using analysis::AnalysisOptions;
using analysis::CalcMode;

// The options that take a value, in the order the usage text lists them.
constexpr std::array<std::string_view, 22> kValueOptions = {
    "--postgres",    "--query",         "--csv-encoding",   "--csv-separator",
    "--csv-decimal", "--category",      "--category2",      "--product",
    "--date",        "--cost",          "--mode",           "--sales",
    "--price",       "--qty",           "--disable",        "--json",
    "--report",      "--plain-report",  "--dashboard-json", "--filter-from",
    "--filter-to",   "--filter-product"};
// Options that may be given more than once, each adding a value.
constexpr std::array<std::string_view, 2> kRepeatableOptions = {"--filter-category",
                                                                "--filter-category2"};

// The whole argument must equal a name: "--mode=calc" matches nothing and ends up as an unknown
// option.
bool is_value_option(std::string_view arg) {
  return std::find(kValueOptions.begin(), kValueOptions.end(), arg) != kValueOptions.end();
}
bool is_repeatable_option(std::string_view arg) {
  return std::find(kRepeatableOptions.begin(), kRepeatableOptions.end(), arg) !=
         kRepeatableOptions.end();
}

// The dashboard filter options; each needs --dashboard-json and the role it filters by.
void assign_filters(const std::map<std::string, std::string, std::less<>>& values,
                    CliArguments& a) {
  DashboardFilterArguments& f = a.filters;
  // Empty values were refused during the parse, so an empty from or to means the option was not
  // given.
  if (const auto v = values.find("--filter-from"); v != values.end()) f.from = v->second;
  if (const auto v = values.find("--filter-to"); v != values.end()) f.to = v->second;
  if (const auto v = values.find("--filter-product"); v != values.end()) f.product = v->second;
  // The category filters were stored by the parse loop already, so any() covers them too, and
  // --filter-category without --dashboard-json is refused just below.
  if (!f.any()) return;
  if (!a.dashboard_json_path)
    throw CliUsageError("the --filter-... options apply only with --dashboard-json");
  const analysis::ColumnRoles& roles = a.request.roles;
  // Each entry pairs a broken condition with its message, and the first one that holds is thrown.
  // With --filter-to and --filter-product given but neither --date nor --product, the message is
  // the one about --date.
  const std::pair<bool, const char*> needs[] = {
      {(!f.from.empty() || !f.to.empty()) && roles.date.empty(),
       "--filter-from and --filter-to need --date"},
      {!f.categories.empty() && roles.category.empty(), "--filter-category needs --category"},
      {!f.categories2.empty() && roles.second_category.empty(),
       "--filter-category2 needs --category2"},
      {f.product.has_value() && roles.product.empty(), "--filter-product needs --product"}};
  for (const auto& [missing, message] : needs)
    if (missing) throw CliUsageError(message);
}

// "finance, share, ..."; with a width, broken into lines of at most that many bytes, each
// continuation line starting with `indent`.
std::string option_keys_list(size_t width = 0, std::string_view indent = "") {
  std::string list;
  size_t line_start = 0;
  for (const auto& info : analysis::analysis_option_table()) {
    const std::string_view key = info.key;
    if (!list.empty()) {
      list += ",";
      // The list already ends in the comma here, so the sum is the line so far plus a space plus
      // the key. With width 62 and 50 bytes on the line, a key of 11 bytes gives 62 and stays,
      // while one of 12 gives 63 and starts a new line. A width of 0 never breaks the line.
      if (width > 0 && list.size() - line_start + key.size() + 1 > width) {
        list += "\n";
        list += indent;
        // Measured from after the indent, so the indent does not count towards the width.
        line_start = list.size();
      } else {
        list += " ";
      }
    }
    list += key;
  }
  return list;
}

void disable_options(const std::string& value, AnalysisOptions& options) {
  size_t start = 0;
  // For "finance,share" the first pass finds the comma at 7 and takes the seven bytes before it,
  // then start becomes 8; the second finds no comma, takes the rest and returns. A trailing comma
  // leaves start at the end of the text, so the next key is empty and is refused, as is an empty
  // key between two commas. Spaces are not trimmed here.
  while (true) {
    const size_t comma = value.find(',', start);
    const std::string key = value.substr(start, comma == std::string::npos ? comma : comma - start);
    if (key.empty()) throw CliUsageError("--disable: empty option key in \"" + value + "\"");
    const std::optional<analysis::AnalysisOption> option = analysis::option_from_key(key);
    if (!option)
      throw CliUsageError("--disable: unknown option key \"" + key +
                          "\" (keys: " + option_keys_list() + ")");
    options.set(*option, false);
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

// The match is exact, so "Sum" is refused.
CalcMode parse_mode(const std::string& value) {
  if (value == "sum") return CalcMode::Sum;
  if (value == "calc") return CalcMode::Calc;
  throw CliUsageError("--mode must be sum or calc, not \"" + value + "\"");
}

// Fills the request's roles; the measure options must match the mode.
void assign_roles(const std::map<std::string, std::string, std::less<>>& values, CliArguments& a) {
  // Reads the mode, so --mode must have been applied to the request before.
  const bool calc = a.request.mode == CalcMode::Calc;
  if (calc && values.contains("--sales"))
    throw CliUsageError("--sales applies only to --mode sum (use --price and --qty)");
  if (!calc && (values.contains("--price") || values.contains("--qty")))
    throw CliUsageError("--price and --qty apply only to --mode calc");

  analysis::ColumnRoles& roles = a.request.roles;
  // --sales and --price fill the same field; the checks above let only one of them through, since
  // each belongs to one mode.
  const std::pair<const char*, std::string*> role_options[] = {
      {"--category", &roles.category},
      {"--category2", &roles.second_category},
      {"--product", &roles.product},
      {"--date", &roles.date},
      {"--cost", &roles.cost},
      {"--sales", &roles.sales_or_price},
      {"--price", &roles.sales_or_price},
      {"--qty", &roles.quantity}};
  for (const auto& [option, role] : role_options) {
    const auto found = values.find(option);
    if (found == values.end()) continue;
    *role = found->second;
    // Follows the table above, not the command line: "--date D --category C" records --category
    // first.
    a.named_columns.push_back({option, found->second});
  }
}

// INPUT, or a query with its server in its place.
void assign_source(const std::map<std::string, std::string, std::less<>>& values, bool have_input,
                   CliArguments& a) {
  // The options count by their presence in the map, not by their value, so an empty --postgres
  // still selects the query source.
  const auto server = values.find("--postgres");
  const auto query = values.find("--query");
  if (server == values.end() && query == values.end()) {
    if (!have_input) throw CliUsageError("missing INPUT (or --postgres CONNINFO --query SQL)");
    return;
  }
  if (have_input)
    throw CliUsageError("INPUT and --postgres exclude each other (INPUT is \"" + a.input + "\")");
  if (server == values.end()) throw CliUsageError("--query needs --postgres");
  if (query == values.end()) throw CliUsageError("--postgres needs --query");
  a.postgres = PostgresQuery{server->second, query->second};
}

}  // namespace

CliArguments parse_cli_arguments(const std::vector<std::string>& args) {
  CliArguments a;
  std::map<std::string, std::string, std::less<>> values;
  bool have_input = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      // Only sets the flag: the loop goes on, so an unknown option or a missing value is still an
      // error even with --help.
      a.help = true;
    } else if (is_repeatable_option(arg)) {
      if (i + 1 == args.size()) throw CliUsageError(arg + " needs a value");
      // Takes the next argument whatever it looks like, so a value may start with a dash; the ++i
      // keeps the loop from reading it again as an option.
      const std::string& value = args[++i];
      if (value.empty()) throw CliUsageError(arg + " needs a non-empty value");
      (arg == "--filter-category" ? a.filters.categories : a.filters.categories2).push_back(value);
    } else if (is_value_option(arg)) {
      if (i + 1 == args.size()) throw CliUsageError(arg + " needs a value");
      const std::string& value = args[++i];
      // An empty connection string leaves the server to libpq's environment.
      if (value.empty() && arg != "--postgres")
        throw CliUsageError(arg + " needs a non-empty value");
      // emplace leaves an existing entry alone and reports false, which is how a repeat is
      // noticed; giving the same value again is refused too.
      if (!values.emplace(arg, value).second) throw CliUsageError(arg + " is given twice");
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and is taken as INPUT.
      throw CliUsageError("unknown option " + arg);
    } else if (have_input) {
      throw CliUsageError("unexpected argument \"" + arg + "\" (INPUT is already \"" + a.input +
                          "\")");
    } else {
      a.input = arg;
      // A flag of its own, because an empty argument also lands here and counts as a given INPUT.
      have_input = true;
    }
  }
  // The checks below are skipped, so --help works without an INPUT.
  if (a.help) return a;
  assign_source(values, have_input, a);

  for (const auto& [option, value] : values) {
    try {
      // Called for each collected option, not just the CSV ones, in the map's sorted order, so the
      // order on the command line makes no difference. A refused value arrives as
      // std::invalid_argument and leaves as a usage error.
      set_csv_dialect_option(option, value, a.csv_dialect);
    } catch (const std::invalid_argument& e) {
      throw CliUsageError(e.what());
    }
  }
  // Without --mode the request keeps the mode it was created with.
  if (const auto mode = values.find("--mode"); mode != values.end())
    a.request.mode = parse_mode(mode->second);
  assign_roles(values, a);
  if (const auto disable = values.find("--disable"); disable != values.end())
    disable_options(disable->second, a.request.options);
  if (const auto json = values.find("--json"); json != values.end()) a.json_path = json->second;
  if (const auto report = values.find("--report"); report != values.end())
    a.report_path = report->second;
  if (const auto plain = values.find("--plain-report"); plain != values.end())
    a.plain_report_path = plain->second;
  if (const auto dashboard = values.find("--dashboard-json"); dashboard != values.end())
    a.dashboard_json_path = dashboard->second;
  // Comes last, since it looks at the roles and at dashboard_json_path, both filled above.
  assign_filters(values, a);
  return a;
}

const std::string& usage_text() {
  // Built at the first call and kept, so the returned reference stays valid. The keys come from
  // the option table, so a new option shows up here without editing the text.
  static const std::string text =
      "usage: brevandt-cli INPUT [--csv-encoding utf-8|windows-1251] [--csv-separator SEP]\n"
      "                    [--csv-decimal point|comma]\n"
      "                    (or --postgres CONNINFO --query SQL in place of INPUT)\n"
      "                    [--category C] [--category2 C] [--product C] [--date C]\n"
      "                    [--cost C] [--mode sum|calc] [--sales C] [--price C] [--qty C]\n"
      "                    [--disable KEY,KEY...] [--json OUT.json] [--report OUT.xlsx]\n"
      "                    [--plain-report OUT.xlsx] [--dashboard-json OUT.json]\n"
      "                    [--filter-from DATE] [--filter-to DATE] [--filter-category V]...\n"
      "                    [--filter-category2 V]... [--filter-product V]\n"
      "\n"
      "Loads INPUT as the desktop program does (.xlsx/.xls: first worksheet, anything else:\n"
      "UTF-8 CSV), runs the analysis with the given column roles and prints its log lines.\n"
      "\n"
      "  --csv-encoding utf-8|windows-1251, --csv-separator ,|;|tab, --csv-decimal point|comma\n"
      "                     how a CSV INPUT is written; by default strictly UTF-8, comma and\n"
      "                     decimal point (a spreadsheet in a Russian locale writes\n"
      "                     windows-1251, ';' and comma)\n"
      "  --postgres CONNINFO, --query SQL\n"
      "                     in place of INPUT: the rows of a query, run read-only on a\n"
      "                     PostgreSQL server (CONNINFO: a libpq connection string, URI or\n"
      "                     service=NAME; libpq's PG* variables, service and password files\n"
      "                     apply)\n"
      "  --category C, --category2 C, --product C, --date C, --cost C\n"
      "                     the first category, second category, product, date and cost columns\n"
      "  --mode sum|calc    sales from one column (sum, the default) or price x quantity (calc)\n"
      "  --sales C          sum mode: the sales column\n"
      "  --price C, --qty C calc mode: the unit price and quantity columns\n"
      "  --disable KEYS     comma-separated analysis options to turn off; every other one is on.\n"
      "                     keys: " +
      option_keys_list(62, "                           ") +
      "\n"
      "  --json OUT.json    writes the log and every result table as JSON\n"
      "  --report OUT.xlsx  writes the styled workbook report: a hyperlinked contents sheet\n"
      "                     and one formatted sheet per result table\n"
      "  --plain-report OUT.xlsx\n"
      "                     writes the plain workbook report, as when styling is unavailable\n"
      "  --dashboard-json OUT.json\n"
      "                     writes the dashboard's chart pages and summary side panel as JSON\n"
      "  --filter-from DATE, --filter-to DATE\n"
      "                     one filter action before the dashboard is written: the period\n"
      "                     (YYYY-MM-DD, optionally with a time; a bare end date is midnight)\n"
      "  --filter-category V, --filter-category2 V\n"
      "                     selected values of the category lists (repeatable: any of them)\n"
      "  --filter-product V the product (\"Все\": every product)\n"
      "  -h, --help         this text\n"
      "\n"
      "Each option at most once (the category filters any number of times), in any order.\n"
      "Exit status:\n"
      "  0  the analysis ran to its end\n"
      "  1  INPUT (or the query) cannot be read, or an output file cannot be written (an existing "
      "one\n"
      "     is then left as it was)\n"
      "  2  bad arguments, a named column that INPUT does not have, or a run refused\n"
      "     (no sales column in sum mode, no price or quantity column in calc mode), or a\n"
      "     filter value that the dashboard's list does not offer (no dashboard JSON then)\n"
      "  3  the analysis stopped on a failure (\"Ошибка анализа: ...\" on stderr); the log\n"
      "     and the tables stored before it are still printed and written\n";
  return text;
}

}  // namespace trelmor::cli
