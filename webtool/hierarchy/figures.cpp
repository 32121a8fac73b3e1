#include "webtool/hierarchy/figures.h"

namespace trelmor::web {

using json = nlohmann::ordered_json;

namespace {

json hidden_axis() { return {{"visible", false}}; }

// Looks the name up in kChartTypes with an exact match, so the picker and the trace share one
// list.
std::string trace_type(const std::string& chart) {
  for (const ChartType& type : kChartTypes)
    if (type.name == chart) return std::string(type.trace);
  return "icicle";
}

}  // namespace

// With no traces the axes would still be drawn, so both are hidden and only the title and the
// centred hint remain.
json empty_state_figure(const ChartTheme& theme) {
  json annotation = {{"text", "Нет данных для отображения"},
                     {"x", 0.5},
                     {"y", 0.5},
                     {"showarrow", false},
                     {"font", {{"size", 20}, {"color", theme.text}}}};
  json layout = {{"title", {{"text", "Загрузите файл и выберите параметры"}}},
                 {"xaxis", hidden_axis()},
                 {"yaxis", hidden_axis()},
                 {"annotations", json::array({annotation})},
                 {"plot_bgcolor", theme.background},
                 {"paper_bgcolor", theme.background},
                 {"font", {{"color", theme.text}}}};
  return {{"data", json::array()}, {"layout", std::move(layout)}};
}

json no_data_figure() {
  return {{"data", json::array()},
          {"layout", {{"title", {{"text", "Нет данных после обработки"}}}}}};
}

json failure_figure(const std::string& message) {
  return {{"data", json::array()},
          {"layout",
           {{"title", {{"text", "Ошибка построения: " + message}}},
            {"xaxis", hidden_axis()},
            {"yaxis", hidden_axis()}}}};
}

json hierarchy_figure(const std::vector<HierarchyNode>& nodes, const std::string& chart,
                      const ChartTheme& theme) {
  // Parallel arrays: position i in each one describes the same node, so every node must add one
  // entry to all five.
  json ids = json::array(), labels = json::array(), parents = json::array(), values = json::array(),
       colours = json::array();
  for (const HierarchyNode& node : nodes) {
    ids.push_back(node.id);
    labels.push_back(node.label);
    parents.push_back(node.parent);
    values.push_back(node.value);
    colours.push_back(node.colour);
  }
  // With branchvalues "total" a node's value already includes its children: a parent of 100 with
  // children of 60 and 40 is filled completely. Children adding up to more than their parent would
  // break the chart.
  json trace = {
      {"type", trace_type(chart)},
      {"ids", std::move(ids)},
      {"labels", std::move(labels)},
      {"parents", std::move(parents)},
      {"values", std::move(values)},
      {"branchvalues", "total"},
      {"marker", {{"colors", std::move(colours)}, {"line", {{"width", 1}, {"color", "white"}}}}},
      {"hovertemplate", "<b>%{label}</b><br>Value: %{value}<br>%{percentParent} of parent"}};
  json layout = {{"template", theme.template_},
                 {"margin", {{"t", 10}, {"l", 10}, {"r", 10}, {"b", 10}}},
                 {"plot_bgcolor", theme.background},
                 {"paper_bgcolor", theme.background},
                 {"font", {{"color", theme.text}}}};
  // json::array makes the one-element list explicit, since the renderer expects a list of traces
  // even for one.
  return {{"data", json::array({std::move(trace)})}, {"layout", std::move(layout)}};
}

}  // namespace trelmor::web
