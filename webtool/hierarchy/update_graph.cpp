/*
 * Runs the path from a chart request to a figure: table and picks are checked, rows are aggregated
 * by level, the groups become nodes and the nodes become the chart. Each stage can end early with
 * a figure of its own, so the caller gets one for missing input and for a standard exception
 * alike.
 */
#include "webtool/hierarchy/update_graph.h"

#include <exception>

#include "webtool/hierarchy/chart_theme.h"
#include "webtool/hierarchy/figures.h"
#include "webtool/hierarchy/hierarchy_nodes.h"
#include "webtool/hierarchy/level_aggregation.h"
#include "webtool/hierarchy/palette_presets.h"

namespace trelmor::web {

nlohmann::ordered_json update_graph(const ChartRequest& request,
                                    const std::shared_ptr<const Table>& table, std::ostream& log) {
  const ChartTheme theme = chart_theme(request.theme);
  // The null test comes first because the other two dereference the table.
  const bool nothing_to_draw = !table || table->row_count() == 0 || table->column_count() == 0;
  const bool nothing_picked =
      request.levels.empty() || !request.value_column || request.value_column->empty();
  if (nothing_to_draw || nothing_picked) return empty_state_figure(theme);

  try {
    const LevelAggregation aggregated =
        aggregate_by_levels(*table, request.levels, *request.value_column,
                            chart_aggregate_from_name(request.aggregate));
    const std::vector<HierarchyNode> nodes = build_hierarchy_nodes(
        aggregated, request.levels, palette_preset_or_default(request.preset));
    // A table with rows can still give no nodes, when every row lacks a value in some chosen
    // level.
    if (nodes.empty()) return no_data_figure();
    return hierarchy_figure(nodes, request.chart, theme);
  } catch (const std::exception& e) {
    // One write per line, so lines of parallel requests do not interleave.
    log << ("CRITICAL ERROR in update_graph: " + std::string(e.what()) + "\n") << std::flush;
    return failure_figure(e.what());
  }
}

}  // namespace trelmor::web
