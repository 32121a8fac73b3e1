/*
 * Gathers the server's tables into one JSON object and renders that as a line of JavaScript. Each
 * table is walked in its own order and the JSON type keeps keys in insertion order, so the
 * script's text follows the order of the tables. page_contract() builds the object afresh on each
 * call, and page_contract_script() only wraps its compact dump.
 */
#include "webtool/server/page_contract.h"

#include "webtool/hierarchy/figures.h"
#include "webtool/hierarchy/level_aggregation.h"
#include "webtool/hierarchy/palette_presets.h"
#include "webtool/page/theme_bindings.h"
#include "webtool/server/binding_table.h"

namespace trelmor::web {

using json = nlohmann::ordered_json;

namespace {

// Each property becomes a two-element array, [component, property]. Starting from json::array()
// makes an empty list come out as [] rather than null.
json property_list(const std::vector<PageProperty>& properties) {
  json list = json::array();
  for (const PageProperty& p : properties)
    list.push_back({std::string(p.component), std::string(p.property)});
  return list;
}

}  // namespace

json page_contract() {
  json bindings = json::array();
  for (const Binding& binding : binding_table())
    bindings.push_back({{"name", std::string(binding.name)},
                        {"triggers", property_list(binding.triggers)},
                        {"readOnly", property_list(binding.read_only)},
                        {"outputs", property_list(binding.outputs)}});
  json chart_types = json::array();
  for (const ChartType& type : kChartTypes) chart_types.push_back(std::string(type.name));
  json aggregates = json::array();
  for (const ChartAggregateName& entry : kChartAggregateNames)
    aggregates.push_back(std::string(entry.name));
  json presets = json::array();
  for (const PalettePreset& preset : kPalettePresets) presets.push_back(std::string(preset.name));
  // The nested braces become an object, not an array, because each inner pair starts with a
  // string.
  return {{"bindings", bindings},
          {"chartTypes", chart_types},
          {"aggregates", aggregates},
          {"palettePresets", presets},
          {"initialPickerStyle", picker_style(false)}};
}

std::string page_contract_script() {
  return "// Generated at build time from the server's tables (pallomir-page-contract).\n"
         "window.pallomirContract = " +
         page_contract().dump() + ";\n";
}

}  // namespace trelmor::web
