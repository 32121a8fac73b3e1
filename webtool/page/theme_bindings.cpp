/*
 * Maps the theme switch to a theme name, and a theme name to the styles and class names of the
 * themed page elements. The answers are positional: each output belongs to the page property at
 * the same index in the binding's output list, so both must change together.
 */
#include "webtool/page/theme_bindings.h"

namespace trelmor::web {

using json = nlohmann::ordered_json;

namespace {

constexpr int kLabelCount = 6;
constexpr int kDropdownCount = 5;

json upload_border_entries() {
  // The JSON library reads a list of pairs that each start with text as an object, so these braces
  // give a style map.
  return {{"borderWidth", "1px"},  {"borderStyle", "dashed"}, {"borderRadius", "5px"},
          {"textAlign", "center"}, {"cursor", "pointer"},     {"minHeight", "50px"}};
}

json upload_area_style(const char* background, const char* border, const char* colour) {
  json style = upload_border_entries();
  style["backgroundColor"] = background;
  style["borderColor"] = border;
  style["color"] = colour;
  return style;
}

}  // namespace

std::string toggle_theme(const json& switch_value) {
  // The type is tested before get, so null or a number means light instead of throwing.
  return switch_value.is_boolean() && switch_value.get<bool>() ? "dark" : "light";
}

std::vector<json> update_app_theme(const json& theme) {
  const bool dark = theme.is_string() && theme.get<std::string>() == "dark";
  std::vector<json> outputs;
  if (dark) {
    outputs = {json{{"backgroundColor", "#2c2c2c"}, {"color", "white"}}, "mt-3 text-white",
               "shadow-lg mb-4 text-white bg-secondary",
               upload_area_style("#3f3f3f", "#555", "white"),
               json{{"color", "lightgray"}, {"marginTop", "0.5rem"}, {"fontWeight", "bold"}}};
  } else {
    outputs = {json{{"backgroundColor", "white"}, {"color", "black"}}, "mt-3 text-black",
               "shadow-sm mb-4 bg-white", upload_area_style("white", "#ccc", "black"),
               json{{"color", "black"}, {"marginTop", "0.5rem"}, {"fontWeight", "bold"}}};
  }
  const json label = {{"color", dark ? "white" : "black"}, {"marginBottom", "0.25rem"}};
  // Five individual outputs, then 6 labels and 5 drop-downs, make 16.
  outputs.insert(outputs.end(), kLabelCount, label);
  outputs.insert(outputs.end(), kDropdownCount, picker_style(dark));
  return outputs;
}

json picker_style(bool dark) {
  return dark ? json{{"backgroundColor", "#3f3f3f"}, {"color", "#4296F5"}}
              : json{{"backgroundColor", "white"}, {"color", "black"}};
}

}  // namespace trelmor::web
