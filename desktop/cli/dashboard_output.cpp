/*
 * Turns a finished run into the dashboard's JSON document: the session builds the dashboard, its
 * roles and filter panel go into the document, then chart pages and side panel join them. Filter
 * arguments are matched against the panel's own lists before any page is drawn, so an unknown
 * value ends the call early. A filter action comes after the unfiltered build and replaces parts
 * of its result. The stage that fails decides the exit status, and the file is written last.
 */
#include "desktop/cli/dashboard_output.h"

#include <exception>

#include "common/text/message_text.h"
#include "desktop/cli/atomic_file.h"
#include "desktop/cli/dashboard_json.h"
#include "desktop/cli/run_cli.h"

namespace trelmor::cli {

namespace {

using namespace trelmor::dashboard;

constexpr const char* kProgram = "brevandt-cli: ";

// The list entries named on the command line; throws CliUsageError for a value the list
// does not offer.
std::vector<Cell> selected_entries(const std::optional<FilterEntries>& entries,
                                   const std::vector<std::string>& texts, const char* option) {
  std::vector<Cell> out;
  for (const std::string& text : texts) {
    // A list the panel does not have offers nothing, so a text given for it is refused like an
    // unknown one.
    const auto value = entries ? entries->value_of(text) : std::nullopt;
    if (!value)
      throw CliUsageError(std::string(option) + ": the list offers no value " + quoted_name(text));
    out.push_back(*value);
  }
  return out;
}

FilterSelection selection_of(const DashboardFilterArguments& f, const FilterPanelModel& panel) {
  FilterSelection s;
  s.date_from = f.from;
  s.date_to = f.to;
  s.categories = selected_entries(panel.categories, f.categories, "--filter-category");
  s.categories2 = selected_entries(panel.categories2, f.categories2, "--filter-category2");
  if (f.product) {
    if (*f.product != kAllProducts && !(panel.products && panel.products->value_of(*f.product)))
      throw CliUsageError("--filter-product: the product box offers no value \"" + *f.product +
                          "\"");
    s.product = product_choice(*panel.products, *f.product);
  }
  return s;
}

}  // namespace

int write_dashboard_json(const CliArguments& a, const analysis::AnalysisOutcome& outcome,
                         workbench::WorkbenchSession& session, std::ostream& err) {
  DashboardDocument d;
  const DashboardSession& dashboard = session.build_dashboard(outcome.roles);
  d.roles = dashboard.roles();
  d.filter_panel = dashboard.filter_panel();
  d.statistics = outcome.statistics;
  try {
    // Without filter arguments d.filters stays empty, which skips the filter action below.
    if (a.filters.any()) d.filters = selection_of(a.filters, d.filter_panel);
  } catch (const CliUsageError& e) {
    err << kProgram << e.what() << "\n";
    return kExitUsage;
  }
  try {
    d.pages = session.dashboard_pages(d.statistics);
    d.output_lines = d.pages.output_lines;
    d.log.push_back("Дашборд успешно построен! 📊");
    d.side_panel = session.refresh_side_panel();
    if (d.filters) {
      auto action = session.apply_filters(*d.filters);
      // Appended, not assigned: the lines of the unfiltered build stay in front of those of the
      // filter action.
      d.output_lines.insert(d.output_lines.end(), action->output_lines.begin(),
                            action->output_lines.end());
      // Pages and statistics are replaced together, so the statistics stay the ones the pages were
      // drawn from.
      if (action->pages) {
        d.pages = std::move(*action->pages);
        d.statistics = std::move(*action->stats);
      }
      // Rethrown to reach the catch below: the run fails instead of writing the unfiltered side
      // panel next to filtered pages.
      if (action->side_panel_failure) std::rethrow_exception(action->side_panel_failure);
      if (action->side_panel) d.side_panel = std::move(action->side_panel);
    }
  } catch (const std::exception& e) {
    err << kProgram << "the dashboard was not built: " << e.what() << "\n";
    return kExitRunFailure;
  }
  try {
    // Building the JSON text happens inside this try as well, so a failure there also ends in
    // kExitReadFailure.
    write_file_atomically(*a.dashboard_json_path, dashboard_json_text(dashboard_json(d)));
  } catch (const std::exception& e) {
    err << kProgram << e.what() << "\n";
    return kExitReadFailure;
  }
  return kExitSuccess;
}

}  // namespace trelmor::cli
