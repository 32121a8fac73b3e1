/*
 * Supplies the background, text colour and layout template that a figure takes from the page
 * theme. The two template builders put the same series colours into both themes and differ in the
 * paper, font, hover label and axis colours.
 */
#include "webtool/hierarchy/chart_theme.h"

namespace trelmor::web {

namespace {

using json = nlohmann::ordered_json;

// The zero line takes the grid colour, so it does not stand out from the grid; automargin lets the
// renderer widen the margins to fit the axis labels.
json axis_defaults(const char* grid, const char* line) {
  return {{"gridcolor", grid}, {"linecolor", line}, {"zerolinecolor", grid}, {"automargin", true}};
}

json white_template() {
  return {{"layout",
           {{"paper_bgcolor", "white"},
            {"plot_bgcolor", "white"},
            {"font", {{"color", "#2a3f5f"}}},
            {"colorway",
             {"#636efa", "#EF553B", "#00cc96", "#ab63fa", "#FFA15A", "#19d3f3", "#FF6692",
              "#B6E880", "#FF97FF", "#FECB52"}},
            {"hoverlabel", {{"align", "left"}}},
            {"xaxis", axis_defaults("#EBF0F8", "#EBF0F8")},
            {"yaxis", axis_defaults("#EBF0F8", "#EBF0F8")}}}};
}

json dark_template() {
  return {{"layout",
           {{"paper_bgcolor", "rgb(17,17,17)"},
            {"plot_bgcolor", "rgb(17,17,17)"},
            {"font", {{"color", "#f2f5fa"}}},
            {"colorway",
             {"#636efa", "#EF553B", "#00cc96", "#ab63fa", "#FFA15A", "#19d3f3", "#FF6692",
              "#B6E880", "#FF97FF", "#FECB52"}},
            {"hoverlabel",
             {{"align", "left"}, {"bgcolor", "#283442"}, {"font", {{"color", "#f2f5fa"}}}}},
            {"xaxis", axis_defaults("#283442", "#506784")},
            {"yaxis", axis_defaults("#283442", "#506784")}}}};
}

}  // namespace

ChartTheme chart_theme(const std::string& theme) {
  // The match is exact and case-sensitive: "Dark" falls through to the light theme.
  if (theme == "dark") return {"#2c2c2c", "white", dark_template()};
  return {"white", "black", white_template()};
}

}  // namespace trelmor::web
