/*
 * Checks update_graph from a chart request and a table to the finished figure and its log text.
 * The helper request() fills in defaults so that a test spells out only what it varies, and draw()
 * runs one call with a log of its own. The cases cover the three ways a call can end without a
 * chart (nothing chosen or loaded, every row dropped, a failure), then the nodes, colours and
 * layout of a drawn chart.
 */
#include "webtool/hierarchy/update_graph.h"

#include <gtest/gtest.h>

#include <sstream>

#include "webtool_fixtures.h"

namespace trelmor::web {
namespace {

using Json = nlohmann::ordered_json;
using testing_support::make_table;
using testing_support::region_city_sales;
using testing_support::texts;

ChartRequest request(std::vector<std::string> levels, std::optional<std::string> value,
                     std::string chart = "Treemap", std::string aggregate = "SUM",
                     std::string preset = "Business (спокойный)", std::string theme = "light") {
  return {std::move(levels),    std::move(value),  std::move(chart),
          std::move(aggregate), std::move(preset), std::move(theme)};
}

struct Drawn {
  Json figure;
  std::string log;
};

// The table is copied into a shared pointer for each call, so cases that use the same table cannot
// affect one another.
Drawn draw(const ChartRequest& r, const Table& table) {
  std::ostringstream log;
  Json figure = update_graph(r, std::make_shared<const Table>(table), log);
  return {std::move(figure), log.str()};
}

// The expected figure is pieced together as JSON text: background goes into both the plot and the
// paper colour, text into the annotation and the general font.
Json empty_state(const char* background, const char* text) {
  return Json::parse(R"({"data": [], "layout": {
    "title": {"text": "Загрузите файл и выберите параметры"},
    "xaxis": {"visible": false}, "yaxis": {"visible": false},
    "annotations": [{"text": "Нет данных для отображения", "x": 0.5, "y": 0.5, "showarrow": false,
                     "font": {"size": 20, "color": ")" +
                     std::string(text) + R"("}}],
    "plot_bgcolor": ")" +
                     background + R"(", "paper_bgcolor": ")" + background + R"(",
    "font": {"color": ")" +
                     text + R"("}}})");
}

TEST(UpdateGraph, EmptyStateInTheThemeColours) {
  // Has columns but no rows, unlike Table() below, which has no columns either; both must lead to
  // the same empty state.
  const Table header_only = make_table({{"Region", texts({})}, {"Sales", texts({})}});
  struct Case {
    const char* what;
    Table table;
    ChartRequest request;
  };
  const Case cases[] = {
      {"no table yet", Table(), request({"Region"}, "Sales")},
      {"header without rows", header_only, request({"Region"}, "Sales")},
      {"no levels", region_city_sales(), request({}, "Sales")},
      {"no value column", region_city_sales(), request({"Region"}, std::nullopt)},
      {"empty value column", region_city_sales(), request({"Region"}, "")},
  };
  // Each case is drawn in both themes, which may change nothing but the colours.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartRequest light = c.request;
    EXPECT_EQ(draw(light, c.table).figure, empty_state("white", "black"));
    ChartRequest dark = c.request;
    dark.theme = "dark";
    EXPECT_EQ(draw(dark, c.table).figure, empty_state("#2c2c2c", "white"));
  }
}

TEST(UpdateGraph, EveryRowDroppedGivesTheNoDataFigure) {
  // Row 0 lacks its Region and row 1 its City. One missing level is enough to drop a row, so
  // nothing is left to draw although both rows have a Sales value.
  const Table table = make_table({{"Region", texts({std::nullopt, "x"})},
                                  {"City", texts({"a", std::nullopt})},
                                  {"Sales", Column::int64s({1, 2})}});
  const Drawn drawn =
      draw(request({"Region", "City"}, "Sales", "Sunburst", "SUM", "Dark (ночной)", "dark"), table);
  // This figure carries no theme colours, even though the request asks for dark, and the outcome
  // is not logged as an error.
  EXPECT_EQ(
      drawn.figure,
      Json::parse(R"({"data": [], "layout": {"title": {"text": "Нет данных после обработки"}}})"));
  EXPECT_EQ(drawn.log, "");
}

TEST(UpdateGraph, WorkedExampleTrace) {
  const Json figure = draw(request({"Region", "City"}, "Sales"), region_city_sales()).figure;
  ASSERT_EQ(figure["data"].size(), 1u);
  const Json& trace = figure["data"][0];
  EXPECT_EQ(trace["type"], "treemap");
  // One counter numbers the nodes of all levels, and each parent comes directly before its
  // children: East is 0, its cities 1 and 2, West 3, its city 4. The parents list below refers to
  // these ids, with an empty text for a top node.
  EXPECT_EQ(trace["ids"], Json::parse(R"(["Region_0", "City_1", "City_2", "Region_3", "City_4"])"));
  EXPECT_EQ(trace["labels"], Json::parse(R"(["East", "A", "B", "West", "C"])"));
  EXPECT_EQ(trace["parents"], Json::parse(R"(["", "Region_0", "Region_0", "", "Region_3"])"));
  // East is 10 + 30 = 40 and West 20. With branchvalues "total" a parent's value has to include
  // its children, so the sums must be in the parent nodes already.
  EXPECT_EQ(trace["values"], Json::parse("[40.0, 10.0, 30.0, 20.0, 20.0]"));
  EXPECT_EQ(trace["branchvalues"], "total");
  // The raw string needs the J delimiter because the colours contain a closing parenthesis
  // followed by a quote, which would end a plain one. The colours do not simply follow the values:
  // East at 40 and West at 20 share one, and so do A at 10 and C at 20.
  EXPECT_EQ(trace["marker"], Json::parse(R"J({"colors": ["rgb(107, 174, 214)", "rgb(255, 255, 255)",
      "rgb(0, 0, 0)", "rgb(107, 174, 214)", "rgb(255, 255, 255)"], "line": {"width": 1, "color": "white"}})J"));
  EXPECT_EQ(trace["hovertemplate"],
            "<b>%{label}</b><br>Value: %{value}<br>%{percentParent} of parent");

  const Json& layout = figure["layout"];
  EXPECT_EQ(layout["margin"], Json::parse(R"({"t": 10, "l": 10, "r": 10, "b": 10})"));
  EXPECT_EQ(layout["plot_bgcolor"], "white");
  EXPECT_EQ(layout["paper_bgcolor"], "white");
  EXPECT_EQ(layout["font"], Json::parse(R"({"color": "black"})"));
  EXPECT_EQ(layout["template"]["layout"]["paper_bgcolor"], "white");
}

TEST(UpdateGraph, ChartTypeNamesTheTrace) {
  // Any name other than "Sunburst" and "Treemap" ends up as an icicle, the empty text included.
  const std::pair<const char*, const char*> cases[] = {{"Sunburst", "sunburst"},
                                                       {"Treemap", "treemap"},
                                                       {"Icicle", "icicle"},
                                                       {"Pie", "icicle"},
                                                       {"", "icicle"}};
  for (const auto& [chart, type] : cases)
    EXPECT_EQ(
        draw(request({"Region"}, "Sales", chart), region_city_sales()).figure["data"][0]["type"],
        type);
}

TEST(UpdateGraph, ThemeChangesColoursAndTemplateButNotNodes) {
  const Json light = draw(request({"Region", "City"}, "Sales"), region_city_sales()).figure;
  const Json dark =
      draw(request({"Region", "City"}, "Sales", "Treemap", "SUM", "Business (спокойный)", "dark"),
           region_city_sales())
          .figure;
  // The theme must not reach the trace: ids, values and node colours are the same in both figures,
  // and only the layout differs.
  EXPECT_EQ(light["data"], dark["data"]);
  EXPECT_EQ(dark["layout"]["paper_bgcolor"], "#2c2c2c");
  EXPECT_EQ(dark["layout"]["plot_bgcolor"], "#2c2c2c");
  EXPECT_EQ(dark["layout"]["font"]["color"], "white");
  EXPECT_NE(light["layout"]["template"], dark["layout"]["template"]);
  // Any theme but "dark" is light.
  EXPECT_EQ(
      draw(request({"Region", "City"}, "Sales", "Treemap", "SUM", "Business (спокойный)", "sepia"),
           region_city_sales())
          .figure,
      light);
}

TEST(UpdateGraph, UnknownPresetFallsBackToTheFirst) {
  const Json business = draw(request({"Region", "City"}, "Sales"), region_city_sales()).figure;
  const Json unknown =
      draw(request({"Region", "City"}, "Sales", "Treemap", "SUM", "Neon"), region_city_sales())
          .figure;
  EXPECT_EQ(unknown, business);
  // A known preset other than the first is drawn too, to show that the preset name does have an
  // effect on the colours.
  const Json soft = draw(request({"Region", "City"}, "Sales", "Treemap", "SUM", "Soft (пастель)"),
                         region_city_sales())
                        .figure;
  EXPECT_EQ(soft["data"][0]["marker"]["colors"][0], "rgb(104, 171, 184)");  // Teal at 0.5
}

TEST(UpdateGraph, FailuresGiveTheFailureFigureAndOneLogLine) {
  struct Case {
    ChartRequest request;
    std::string message_part;
  };
  // In order: a level that is not in the table, a value column that is not in the table, and the
  // same level given twice. The message has to name the column concerned.
  const Case cases[] = {
      {request({"Region", "Country"}, "Sales"), "Country"},
      {request({"Region"}, "Profit", "Treemap", "AVG"), "Profit"},
      {request({"Region", "Region"}, "Sales"), "Region"},
  };
  for (const Case& c : cases) {
    const Drawn drawn = draw(c.request, region_city_sales());
    const std::string title = drawn.figure["layout"]["title"]["text"];
    ASSERT_TRUE(title.starts_with("Ошибка построения: ")) << title;
    // The prefix is Cyrillic, so its length is taken in bytes with size(), the unit that substr
    // also counts in.
    const std::string message = title.substr(std::string("Ошибка построения: ").size());
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
    // The failure figure has neither theme colours nor an annotation; the message appears only in
    // the title.
    const Json expected = {{"data", Json::array()},
                           {"layout",
                            {{"title", {{"text", title}}},
                             {"xaxis", {{"visible", false}}},
                             {"yaxis", {{"visible", false}}}}}};
    EXPECT_EQ(drawn.figure, expected);
    // The log holds the same message as the title behind a different prefix, and nothing else.
    EXPECT_EQ(drawn.log, "CRITICAL ERROR in update_graph: " + message + "\n");
  }
}

TEST(UpdateGraph, CountWorksWithoutTheValueColumnAndLeavesTheTableAlone) {
  // One table and one log are shared by the three calls below, so a change made by one call would
  // show in the next.
  auto table = std::make_shared<const Table>(
      make_table({{"Region", texts({"a", "a"})}, {"V", texts({"x", std::nullopt})}}));
  std::ostringstream log;
  const Json counted = update_graph(request({"Region"}, "V", "Treemap", "COUNT"), table, log);
  // COUNT counts rows, not values: the second row has no V and still counts, giving 2.
  EXPECT_EQ(counted["data"][0]["values"], Json::parse("[2.0]"));
  const Json summed = update_graph(request({"Region"}, "V"), table, log);
  // V holds no number at all, and its sum comes out as 1e-09 instead of 0.
  EXPECT_EQ(summed["data"][0]["values"], Json::parse("[1e-09]"));
  // SUM needs numbers, but the column in the shared table must still be text afterwards.
  EXPECT_EQ(table->column("V").type(), ColumnType::Text);
  const Json missing_value =
      update_graph(request({"Region"}, "Elsewhere", "Treemap", "COUNT"), table, log);
  EXPECT_EQ(missing_value["data"][0]["values"], Json::parse("[2.0]"));
  EXPECT_EQ(log.str(), "");
}

}  // namespace
}  // namespace trelmor::web
