/*
 * Checks the two theme callbacks: toggle_theme, which turns the switch value into a theme name,
 * and update_app_theme, which turns that name into the styles and class names of the page. The
 * expected outputs are built by expected_theme in the order in which the callback returns them,
 * since they are compared by position.
 */
#include "webtool/page/theme_bindings.h"

#include <gtest/gtest.h>

namespace trelmor::web {
namespace {

using Json = nlohmann::ordered_json;

// Only a JSON true gives "dark"; null and the text "on" count as off.
TEST(ToggleTheme, SwitchOnMeansDark) {
  EXPECT_EQ(toggle_theme(Json(true)), "dark");
  EXPECT_EQ(toggle_theme(Json(false)), "light");
  EXPECT_EQ(toggle_theme(Json()), "light");
  EXPECT_EQ(toggle_theme(Json("on")), "light");
}

std::vector<Json> expected_theme(bool dark) {
  const Json border =
      Json::parse(R"({"borderWidth": "1px", "borderStyle": "dashed", "borderRadius": "5px",
      "textAlign": "center", "cursor": "pointer", "minHeight": "50px"})");
  // The copy already holds the six border entries, so update() appends the three colour entries
  // after them.
  Json upload = border;
  upload.update(
      dark ? Json::parse(
                 R"({"backgroundColor": "#3f3f3f", "borderColor": "#555", "color": "white"})")
           : Json::parse(
                 R"({"backgroundColor": "white", "borderColor": "#ccc", "color": "black"})"));
  std::vector<Json> outputs = {
      dark ? Json::parse(R"({"backgroundColor": "#2c2c2c", "color": "white"})")
           : Json::parse(R"({"backgroundColor": "white", "color": "black"})"),
      dark ? "mt-3 text-white" : "mt-3 text-black",
      dark ? "shadow-lg mb-4 text-white bg-secondary" : "shadow-sm mb-4 bg-white", upload,
      Json::parse(std::string(R"({"color": ")") + (dark ? "lightgray" : "black") +
                  R"(", "marginTop": "0.5rem", "fontWeight": "bold"})")};
  // Positions 0 to 4 are filled above; these six styles take 5 to 10 and the five below 11 to 15,
  // which makes 16.
  for (int i = 0; i < 6; ++i)
    outputs.push_back(Json::parse(std::string(R"({"color": ")") + (dark ? "white" : "black") +
                                  R"(", "marginBottom": "0.25rem"})"));
  for (int i = 0; i < 5; ++i)
    outputs.push_back(dark ? Json::parse(R"({"backgroundColor": "#3f3f3f", "color": "#4296F5"})")
                           : Json::parse(R"({"backgroundColor": "white", "color": "black"})"));
  return outputs;
}

TEST(UpdateAppTheme, SixteenOutputsPerTheme) {
  // Only the exact text "dark" selects the dark theme: "Dark", null and a number all give the
  // light one.
  const std::pair<Json, bool> cases[] = {{Json("dark"), true},
                                         {Json("light"), false},
                                         {Json(), false},
                                         {Json("Dark"), false},
                                         {Json(1), false}};
  for (const auto& [theme, dark] : cases) {
    const std::vector<Json> outputs = update_app_theme(theme);
    ASSERT_EQ(outputs.size(), 16u);
    EXPECT_EQ(outputs, expected_theme(dark)) << theme;
  }
  // The upload style keeps its entry order: the six border entries first.
  EXPECT_EQ(update_app_theme(Json("dark"))[3].begin().key(), "borderWidth");
}

}  // namespace
}  // namespace trelmor::web
