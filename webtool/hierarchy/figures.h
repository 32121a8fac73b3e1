#pragma once

#include <string>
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

// One treemap ("Treemap"), sunburst ("Sunburst") or icicle (anything else) trace of the nodes.
nlohmann::ordered_json hierarchy_figure(const std::vector<HierarchyNode>& nodes,
                                        const std::string& chart, const ChartTheme& theme);

}  // namespace trelmor::web
