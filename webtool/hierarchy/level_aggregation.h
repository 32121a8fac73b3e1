#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/table.h"

namespace trelmor::web {

enum class ChartAggregate { Sum, Count, Average };

// The aggregate picker's choices, in its order.
struct ChartAggregateName {
  std::string_view name;
  ChartAggregate aggregate;
};
inline constexpr std::array<ChartAggregateName, 3> kChartAggregateNames{{
    {"SUM", ChartAggregate::Sum},
    {"COUNT", ChartAggregate::Count},
    {"AVG", ChartAggregate::Average},
}};

// The aggregate of that name; every other name counts rows.
ChartAggregate chart_aggregate_from_name(std::string_view name);

// A table grouped by all hierarchy levels at once: one row per distinct combination of
// non-missing level values, in ascending order of the first level, then the second, ...
struct LevelAggregation {
  Table levels;                // the level columns, in the order of the levels
  std::vector<double> values;  // the aggregated value of each row
};

// Sum and Average read the value column as numbers (numeric coercion, then missing -> 0), so
// text cells count as 0; Count counts the rows of each group and needs no value column.
// Throws TableError naming a missing level column, or under Sum and Average a missing value
// column, and for a repeated level. The table itself is never changed.
LevelAggregation aggregate_by_levels(const Table& table, const std::vector<std::string>& levels,
                                     const std::string& value_column, ChartAggregate aggregate);

}  // namespace trelmor::web
