#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace trelmor::web {

// toggle_theme: "dark" when the switch is on, "light" when it is off or absent.
std::string toggle_theme(const nlohmann::ordered_json& switch_value);

// update_app_theme: the sixteen page outputs of a theme, in binding order (container style,
// title classes, card classes, upload area style, status line style, six label styles, five
// drop-down styles). "dark" selects the dark theme, everything else the light one.
std::vector<nlohmann::ordered_json> update_app_theme(const nlohmann::ordered_json& theme);

// The style of the drop-down pickers in the dark or the light theme; the page starts light.
nlohmann::ordered_json picker_style(bool dark);

}  // namespace trelmor::web
