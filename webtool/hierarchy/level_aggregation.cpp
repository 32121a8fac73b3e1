/*
 * Groups a table by all levels at once and reduces each group to one number. The value column is
 * first made numeric in a private copy, then the rows are grouped, then the groups are counted,
 * summed or averaged. Keys and values stay parallel: row g of the keys belongs to values[g].
 */
#include "webtool/hierarchy/level_aggregation.h"

#include <cmath>

#include "common/table/aggregation.h"
#include "common/table/coercion.h"
#include "common/table/grouping.h"

namespace trelmor::web {

namespace {

// Numeric coercion with every missing result read as 0.
Column numbers_missing_as_zero(const Column& column) {
  const Column numbers = to_numeric(column);
  // Integers cannot hold NaN, so only floating-point results need the replacement loop.
  if (numbers.type() == ColumnType::Int64) return Column::int64s(numbers.int64_values());
  std::vector<double> values = numbers.float64_values();
  for (double& v : values)
    if (std::isnan(v)) v = 0.0;
  return Column::float64s(std::move(values));
}

}  // namespace

ChartAggregate chart_aggregate_from_name(std::string_view name) {
  for (const ChartAggregateName& entry : kChartAggregateNames)
    if (entry.name == name) return entry.aggregate;
  return ChartAggregate::Count;
}

LevelAggregation aggregate_by_levels(const Table& table, const std::vector<std::string>& levels,
                                     const std::string& value_column, ChartAggregate aggregate) {
  Table copy = table;
  // Count never touches the value column, so its name may be absent from the table. Coercion
  // precedes grouping, so a value column that is also a level is grouped by its coerced numbers.
  if (aggregate != ChartAggregate::Count)
    copy.set_column(value_column, numbers_missing_as_zero(copy.column(value_column)));

  Grouping grouping = group_rows(copy, levels);
  LevelAggregation result;
  result.values.assign(grouping.group_count(), 0.0);
  if (aggregate == ChartAggregate::Count) {
    for (const uint32_t group : grouping.group_of_row)
      if (group != kNoGroup) result.values[group] += 1.0;
  } else {
    const Column summary =
        trelmor::aggregate(grouping, copy.column(value_column),
                           aggregate == ChartAggregate::Sum ? Aggregate::Sum : Aggregate::Mean);
    for (size_t g = 0; g < summary.size(); ++g) result.values[g] = summary.number_at(g);
  }
  // Moved out last, since the aggregation above still reads the grouping.
  result.levels = std::move(grouping.keys);
  return result;
}

}  // namespace trelmor::web
