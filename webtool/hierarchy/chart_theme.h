#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace trelmor::web {

// The chart colours of a page theme. The renderer has no named templates, so the dark and the
// white template are layout defaults of our own, sent inside each figure.
struct ChartTheme {
  std::string background;            // bg_color
  std::string text;                  // text_color
  nlohmann::ordered_json template_;  // layout.template
};

// "dark" gives the dark theme; every other value (absent included) the light one.
ChartTheme chart_theme(const std::string& theme);

}  // namespace trelmor::web
