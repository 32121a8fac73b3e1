#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/compensated_sum.h"
#include "common/table/grouping.h"

namespace trelmor {

// Per-group summaries of a value column. Missing values take part in none of them.
//
//   kind     result column                       value of a group
//   Sum      int64 for int64/bool values (exact;  compensated sum (compensated_sum.h);
//            float64 past the int64 range),       0 when the group has no value
//            float64 otherwise
//   Mean     float64                              sum / count; missing without values
//   Median   float64                              middle value, or the mean of the two
//                                                 middle values; missing without values
//   Std      float64                              sample standard deviation (divisor
//                                                 n - 1, two passes); missing below 2 values
//   Count    int64                                number of present values
//   NUnique  int64                                number of distinct present values
//   Min/Max  type of the value column             smallest / largest value in the
//                                                 compare_cells order; the first such row
//   First    type of the value column             the first present value
//
// Sum, Mean, Median and Std need a number column (int64, float64, bool, or mixed without
// texts and date-times) and throw TableError otherwise; the others take any column.
enum class Aggregate { Sum, Mean, Median, Std, Count, NUnique, Min, Max, First };

std::string_view aggregate_name(Aggregate kind);

// One cell per group (groups 0 .. group_count-1); rows whose group is kNoGroup are ignored.
// group_of_row must have one entry per row of values.
Column aggregate(std::span<const uint32_t> group_of_row, size_t group_count, const Column& values,
                 Aggregate kind);
Column aggregate(const Grouping& grouping, const Column& values, Aggregate kind);

// Aggregations of one value column over one grouping that share their passes over the rows:
// the counts, sums and means that Sum, Mean, Std and Count of a float64 column have in common
// are taken once. Each result equals aggregate(grouping, values, kind). Holds references to
// both, which must outlive it.
class GroupAggregates {
 public:
  GroupAggregates(const Grouping& grouping, const Column& values);
  Column aggregate(Aggregate kind);

 private:
  const Grouping& grouping_;
  const Column& values_;
  std::optional<std::vector<int64_t>> counts_;
  std::optional<std::vector<CompensatedSum>> sums_;
  std::optional<std::vector<double>> means_;
};

struct Aggregation {
  std::string column;  // the value column
  Aggregate kind = Aggregate::Sum;
  ColumnName output;  // the result column's name; empty: the value column's name
};

// The key columns of the grouping (group_rows) followed by one column per aggregation,
// in the given order. Throws TableError when two result columns would share a name.
Table group_by(const Table& table, const std::vector<std::string>& keys,
               const std::vector<Aggregation>& aggregations);

}  // namespace trelmor
