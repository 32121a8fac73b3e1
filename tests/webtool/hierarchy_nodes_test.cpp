/*
 * Checks how table rows become the nodes of a hierarchy chart: their order, ids, parents, values
 * and colours. Most tests go through nodes_of, which first groups the rows by the level columns
 * and then builds the nodes from those groups. Nodes come depth first, a parent directly before
 * its children and siblings ascending, so the tests can address them by position. Normalize tests
 * the scaling on its own, and the last test stops at the aggregation, where missing columns are
 * reported. Each test builds its own table, so their order does not matter.
 */
#include "webtool/hierarchy/hierarchy_nodes.h"

#include <gtest/gtest.h>

#include "webtool/hierarchy/level_aggregation.h"
#include "webtool_fixtures.h"

namespace trelmor::web {
namespace {

using testing_support::make_table;
using testing_support::region_city_sales;
using testing_support::texts;

// The same levels go to both steps, since the nodes are built from the groups made for them. By
// default values are summed and coloured with the first preset.
std::vector<HierarchyNode> nodes_of(const Table& table, const std::vector<std::string>& levels,
                                    const std::string& value, const std::string& aggregate = "SUM",
                                    const PalettePreset& preset = kPalettePresets.front()) {
  const LevelAggregation aggregated =
      aggregate_by_levels(table, levels, value, chart_aggregate_from_name(aggregate));
  return build_hierarchy_nodes(aggregated, levels, preset);
}

TEST(Normalize, MinMaxScaling) {
  struct Case {
    std::vector<double> in, out;
  };
  // Each value becomes (x - min) / (max - min): 20 between 10 and 30 gives 0.5. Equal values leave
  // no range to divide by and all become 0; an empty list stays empty.
  const Case cases[] = {
      {{}, {}},
      {{5}, {0}},
      {{3, 3, 3}, {0, 0, 0}},
      {{10, 30, 20}, {0, 1, 0.5}},
      {{-4, 0, 4}, {0, 0.5, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize(c.in), c.out);
}

// The worked example: Region then City over (East, A, 10), (East, B, 30), (West, C, 20).
TEST(HierarchyNodes, WorkedExampleNodeByNode) {
  const std::vector<HierarchyNode> nodes =
      nodes_of(region_city_sales(), {"Region", "City"}, "Sales");
  struct Expected {
    const char *id, *label, *parent;
    double value, point;
    const char* colour;
  };
  // The number in an id is the node's position in the whole list, not within its level. The points
  // fit a mean of city sums scaled within the node's parent: over the whole table 10, 30, 20
  // become 0, 1, 0.5, so East gets (0 + 1) / 2 = 0.5 and West 0.5. Scaling the region totals 40
  // and 20 would give 1 and 0 instead. Within East, A and B get 0 and 1; C is alone in West and
  // gets 0.
  const Expected expected[] = {
      {"Region_0", "East", "", 40, 0.5, "rgb(107, 174, 214)"},
      {"City_1", "A", "Region_0", 10, 0, "rgb(255, 255, 255)"},
      {"City_2", "B", "Region_0", 30, 1, "rgb(0, 0, 0)"},
      {"Region_3", "West", "", 20, 0.5, "rgb(107, 174, 214)"},
      {"City_4", "C", "Region_3", 20, 0, "rgb(255, 255, 255)"},
  };
  ASSERT_EQ(nodes.size(), std::size(expected));
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nodes[i].id, expected[i].id);
    EXPECT_EQ(nodes[i].label, expected[i].label);
    EXPECT_EQ(nodes[i].parent, expected[i].parent);
    EXPECT_DOUBLE_EQ(nodes[i].value, expected[i].value);
    EXPECT_DOUBLE_EQ(nodes[i].colour_point, expected[i].point);
    EXPECT_EQ(nodes[i].colour, expected[i].colour);
  }
}

TEST(HierarchyNodes, AggregationsGiveNodeValues) {
  // Two rows per city; Sales holds one text cell, which counts as 0 under SUM and AVG.
  const Table table = make_table({{"Region", texts({"North", "North", "North", "North"})},
                                  {"City", texts({"X", "X", "Y", "Y"})},
                                  {"Sales", texts({"5", "15", "30", "n/a"})}});
  struct Case {
    std::string aggregate;
    std::vector<double> values;  // North, X, Y
  };
  // Under AVG the text cell also counts in the divisor: Y is (30 + 0) / 2 = 15. North is 10 + 15 =
  // 25, not the mean of its four rows, 12.5.
  const Case cases[] = {
      {"SUM", {50, 20, 30}},
      {"AVG", {25, 10, 15}},  // the region's value is the sum of its cities' means
      {"COUNT", {4, 2, 2}},   // the text cell is counted
      {"MEDIAN", {4, 2, 2}},  // any other name counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aggregate);
    const auto nodes = nodes_of(table, {"Region", "City"}, "Sales", c.aggregate);
    ASSERT_EQ(nodes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(nodes[i].value, c.values[i]);
  }
}

TEST(HierarchyNodes, AverageOfCityMeansAddsUpInTheRegion) {
  const Table table = make_table({{"Region", texts({"R", "R", "R"})},
                                  {"City", texts({"a", "a", "b"})},
                                  {"V", Column::int64s({5, 15, 30})}});
  // A mean over the region's three rows would be 50 / 3, so 40 can only come from adding up the
  // city means.
  const auto nodes = nodes_of(table, {"Region", "City"}, "V", "AVG");
  EXPECT_DOUBLE_EQ(nodes[0].value, 40);  // means 10 and 30
}

TEST(HierarchyNodes, CountNeedsNoValueColumn) {
  // COUNT counts rows and must not look the value column up; under SUM or AVG a missing one is a
  // TableError.
  const auto nodes = nodes_of(region_city_sales(), {"Region"}, "not a column", "COUNT");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_DOUBLE_EQ(nodes[0].value, 2);
  EXPECT_DOUBLE_EQ(nodes[1].value, 1);
}

TEST(HierarchyNodes, TextSumsAreFlooredAndColouredAtTheLowEnd) {
  // Text and missing cells both add 0, so each region sums to 0 and its node takes the smallest
  // allowed value. With equal sums there is no range either, which puts both at point 0, the first
  // stop of the scale.
  const Table table =
      make_table({{"Region", texts({"a", "b", "b"})}, {"V", texts({"x", "y", std::nullopt})}});
  for (const HierarchyNode& node : nodes_of(table, {"Region"}, "V")) {
    EXPECT_EQ(node.value, kSmallestNodeValue);
    EXPECT_EQ(node.colour_point, 0.0);
    EXPECT_EQ(node.colour, "rgb(247, 251, 255)");
  }
}

TEST(HierarchyNodes, NegativeSumKeepsItsSignedColour) {
  const Table table =
      make_table({{"Region", texts({"a", "b", "c"})}, {"V", Column::float64s({-10, 0, 10})}});
  const auto nodes = nodes_of(table, {"Region"}, "V");
  ASSERT_EQ(nodes.size(), 3u);
  // The floor applies to the node's value only. The points come from the signed sums -10, 0, 10;
  // taken from the floored values, a and b would share one point.
  EXPECT_EQ(nodes[0].value, kSmallestNodeValue);
  EXPECT_EQ(nodes[1].value, kSmallestNodeValue);
  EXPECT_EQ(nodes[2].value, 10);
  EXPECT_EQ(nodes[0].colour_point, 0.0);
  EXPECT_EQ(nodes[1].colour_point, 0.5);
  EXPECT_EQ(nodes[2].colour_point, 1.0);
}

TEST(HierarchyNodes, SingleGroupUnderAParentHasPointZero) {
  // One row makes one full-depth group, so minimum and maximum coincide at both levels.
  const auto single_row =
      nodes_of(make_table({{"A", texts({"x"})}, {"B", texts({"y"})}, {"V", Column::int64s({7})}}),
               {"A", "B"}, "V");
  for (const HierarchyNode& node : single_row) EXPECT_EQ(node.colour_point, 0.0) << node.id;

  // West covers one full-depth group: West and everything below it sit at point 0 within West.
  const auto nodes = nodes_of(region_city_sales(), {"Region", "City"}, "Sales");
  // This is city C, the only one in West.
  EXPECT_EQ(nodes[4].colour_point, 0.0);
}

TEST(HierarchyNodes, FifthLevelTakesTheFirstScaleAgain) {
  // There are four scales and the level's index wraps around: the fifth level has index 4, and 4 %
  // 4 = 0.
  const Table table = make_table({{"L1", texts({"a"})},
                                  {"L2", texts({"b"})},
                                  {"L3", texts({"c"})},
                                  {"L4", texts({"d"})},
                                  {"L5", texts({"e"})},
                                  {"V", Column::int64s({1})}});
  const auto nodes = nodes_of(table, {"L1", "L2", "L3", "L4", "L5"}, "V");
  ASSERT_EQ(nodes.size(), 5u);
  // Point 0 everywhere: the first stops of Blues, Greys, YlGnBu, Cividis, then Blues again.
  const char* expected[] = {"rgb(247, 251, 255)", "rgb(255, 255, 255)", "rgb(255, 255, 217)",
                            "rgb(0, 34, 78)", "rgb(247, 251, 255)"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(nodes[i].colour, expected[i]) << i;
  EXPECT_EQ(nodes[4].id, "L5_4");
  EXPECT_EQ(nodes[4].parent, "L4_3");
}

TEST(HierarchyNodes, SameCityInTwoRegionsGivesTwoNodes) {
  const Table table = make_table({{"Region", texts({"East", "West"})},
                                  {"City", texts({"Springfield", "Springfield"})},
                                  {"V", Column::int64s({1, 2})}});
  // The ids are Region_0, City_1, Region_2, City_3. Without the running number both cities would
  // share an id, and the chart could not tell which region each belongs to.
  const auto nodes = nodes_of(table, {"Region", "City"}, "V");
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[1].label, nodes[3].label);
  EXPECT_NE(nodes[1].id, nodes[3].id);
  EXPECT_EQ(nodes[3].parent, "Region_2");
}

TEST(HierarchyNodes, GroupsAreAscendingAndRowsWithMissingLevelsLeftOut) {
  // The second row lacks its region and the third its city, so both are dropped. Region "a" had
  // only the third row and gets no node at all; "b" keeps 1 + 4 = 5, with y before z although z
  // comes first in the table.
  const Table table = make_table({{"Region", texts({"b", std::nullopt, "a", "b"})},
                                  {"City", texts({"z", "q", std::nullopt, "y"})},
                                  {"V", Column::int64s({1, 2, 3, 4})}});
  const auto nodes = nodes_of(table, {"Region", "City"}, "V");
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].label, "b");
  EXPECT_EQ(nodes[1].label, "y");
  EXPECT_EQ(nodes[2].label, "z");
  EXPECT_EQ(nodes[0].value, 5);
}

TEST(HierarchyNodes, NumericLevelsCompareByValueAndReadAsText) {
  const Table table = make_table(
      {{"Year", Column::float64s({2024, 2023.5, 2024})}, {"V", Column::int64s({1, 2, 3})}});
  const auto nodes = nodes_of(table, {"Year"}, "V");
  ASSERT_EQ(nodes.size(), 2u);
  // A whole number reads without a decimal part, "2024", though the column holds floating-point
  // values. Its two rows fall into one group with 1 + 3 = 4.
  EXPECT_EQ(nodes[0].label, "2023.5");
  EXPECT_EQ(nodes[1].label, "2024");
  EXPECT_EQ(nodes[1].value, 4);
}

TEST(LevelAggregation, FailuresNameTheColumn) {
  const Table table = region_city_sales();
  struct Case {
    std::vector<std::string> levels;
    std::string value, aggregate, named;
  };
  // In the first case only the second level is missing, so a check of the first level alone would
  // not be enough.
  const Case cases[] = {
      {{"Region", "Country"}, "Sales", "SUM", "Country"},
      {{"Region"}, "Profit", "SUM", "Profit"},
      {{"Region"}, "Profit", "AVG", "Profit"},
  };
  for (const Case& c : cases) {
    try {
      aggregate_by_levels(table, c.levels, c.value, chart_aggregate_from_name(c.aggregate));
      // Reached only when nothing was thrown. An exception of a type unrelated to TableError
      // passes the handler below and fails the test as well.
      ADD_FAILURE() << "no failure for " << c.named;
    } catch (const TableError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace trelmor::web
