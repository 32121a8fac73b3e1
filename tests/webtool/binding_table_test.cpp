/*
 * Runs the server's bindings by name with JSON inputs, as a page request would, and checks their
 * answers. The fixture's context carries the current table between calls, so an upload in one call
 * supplies the data for a chart in the next. Further tests cover the listed shapes, an upload
 * passed outside the inputs, and inputs of the wrong kind.
 */
#include "webtool/server/binding_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "webtool/upload/base64.h"

namespace trelmor::web {
namespace {

class BindingTable : public ::testing::Test {
 protected:
  // An unknown name throws std::logic_error, which the tests for BindingInputError cannot mistake
  // for a refused input.
  BindingAnswer run(std::string_view name, std::vector<Json> inputs) {
    const Binding* binding = find_binding(name);
    if (binding == nullptr) throw std::logic_error("no binding");
    return binding->run(inputs, context);
  }
  CurrentTable table;
  std::ostringstream log;
  // Built from the table and log, so it must be declared after both.
  BindingContext context{table, log};
};

TEST_F(BindingTable, ListsTheFourBindingsWithTheirShapes) {
  const std::vector<std::tuple<std::string, size_t, size_t>> expected = {
      {"toggle_theme", 1, 1},
      {"update_app_theme", 1, 16},
      {"update_columns", 2, 3},
      {"update_graph", 6, 1}};
  // Stops the test on a different count, since the loop indexes the table by position.
  ASSERT_EQ(binding_table().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(binding_table()[i].name, std::get<0>(expected[i]));
    EXPECT_EQ(binding_table()[i].input_count(), std::get<1>(expected[i]));
    EXPECT_EQ(binding_table()[i].output_count(), std::get<2>(expected[i]));
    // Only the upload's data URL may be left in the request body.
    EXPECT_EQ(binding_table()[i].long_text_input, i == 2 ? std::optional<size_t>(0) : std::nullopt);
  }
  EXPECT_EQ(find_binding("update_everything"), nullptr);
}

TEST_F(BindingTable, UploadThenChartThroughJson) {
  // Null inputs, with nothing uploaded, give no answer at all rather than an empty one.
  EXPECT_EQ(run("update_columns", {Json(), Json()}), std::nullopt);
  const BindingAnswer uploaded =
      run("update_columns", {"data:text/csv;base64," + encode_base64("R,V\nx,1\ny,2\n"), "t.csv"});
  ASSERT_TRUE(uploaded);
  const Json options =
      Json::parse(R"([{"label": "R", "value": "R"}, {"label": "V", "value": "V"}])");
  EXPECT_EQ(*uploaded, (std::vector<Json>{options, options, "Загружен: t.csv"}));

  const BindingAnswer chart =
      run("update_graph", {Json::array({"R"}), "V", "Sunburst", "SUM", Json(), Json()});
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->size(), 1u);
  EXPECT_EQ((*chart)[0]["data"][0]["labels"], Json::parse(R"(["x", "y"])"));
  EXPECT_EQ((*chart)[0]["layout"]["paper_bgcolor"], "white");
}

// The server hands a data URL left in the request body over in the context, with null in
// its place among the inputs; the file name is still checked.
TEST_F(BindingTable, UploadReadsTheDataUrlLeftInTheBody) {
  std::string url = "data:text/csv;base64," + encode_base64("R,V\nx,1\n");
  // The span points into url, which must therefore outlive the calls below.
  context.long_text = std::span<char>(url);
  const BindingAnswer uploaded = run("update_columns", {Json(), "t.csv"});
  ASSERT_TRUE(uploaded);
  EXPECT_EQ((*uploaded)[2], "Загружен: t.csv");
  EXPECT_EQ(table.get()->row_count(), 1u);
  EXPECT_THROW(run("update_columns", {Json(), 3}), BindingInputError);
}

// Covers a bare text or a number inside the list where a list of texts is due, a numeric column
// name, an object as data URL and a numeric file name.
TEST_F(BindingTable, InputsOfTheWrongKindAreRefused) {
  const std::pair<const char*, std::vector<Json>> cases[] = {
      {"update_graph", {"R", "V", "Treemap", "SUM", "p", "light"}},
      {"update_graph", {Json::array({1}), "V", "Treemap", "SUM", "p", "light"}},
      {"update_graph", {Json::array({"R"}), 5, "Treemap", "SUM", "p", "light"}},
      {"update_columns", {Json::object(), "t.csv"}},
      {"update_columns", {"data:,", 3}},
  };
  for (const auto& [name, inputs] : cases)
    EXPECT_THROW(run(name, inputs), BindingInputError) << name;
}

}  // namespace
}  // namespace trelmor::web
