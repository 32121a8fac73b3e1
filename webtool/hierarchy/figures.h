#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webtool/hierarchy/chart_theme.h"
#include "webtool/hierarchy/hierarchy_nodes.h"

namespace trelmor::web {

// Figures in the renderer's JSON form: {"data": [traces], "layout": {...}}.

// Nothing picked or nothing to draw from: a hint in the theme's colours, no template.
nlohmann::ordered_json empty_state_figure(const ChartTheme& theme);
// Every row fell out of the grouping.
nlohmann::ordered_json no_data_figure();
// A failure while building the chart, with its message in the title.
nlohmann::ordered_json failure_figure(const std::string& message);

// The chart picker's choices, in its order, with the trace type each draws.
struct ChartType {
  std::string_view name;
  std::string_view trace;
};
inline constexpr std::array<ChartType, 3> kChartTypes{{
    {"Sunburst", "sunburst"},
    {"Treemap", "treemap"},
    {"Icicle", "icicle"},
}};

// One trace of the nodes, of the chart type of that name; any other name draws an icicle.
nlohmann::ordered_json hierarchy_figure(const std::vector<HierarchyNode>& nodes,
                                        const std::string& chart, const ChartTheme& theme);

}  // namespace trelmor::web
