/*
 * Computes per-group summaries of a value column, given a group id for each row. The helpers scan
 * the rows once or more, skip rows without a group or a value, and collect into arrays indexed by
 * group id. Sums, means and deviations build on one another, while minimum, maximum and first pick
 * a winning row per group and gather the cells from the column, so its type is kept.
 * GroupAggregates keeps the intermediate counts, sums and means between calls, and group_by puts
 * the key columns and the summaries together into a table.
 */
#include "common/table/aggregation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "common/table/compensated_sum.h"
#include "common/table/id_maps.h"
#include "common/table/number_values.h"
#include "common/table/row_gather.h"
#include "common/table/value_codes.h"
#include "common/text/message_text.h"

namespace trelmor {

static_assert(kNoGroup == kMissingCode, "grouping and value codes share the 'none' id");

namespace {

using Groups = std::span<const uint32_t>;

double nan() { return std::numeric_limits<double>::quiet_NaN(); }

bool is_int_like(const Column& c) {
  return c.type() == ColumnType::Int64 || c.type() == ColumnType::Bool;
}

int64_t int_at(const Column& c, size_t row) {
  return c.type() == ColumnType::Int64 ? c.int64_values()[row] : int64_t{c.bool_values()[row]};
}

// Sums in 128 bits, so a running total may leave the int64 range and come back: the largest int64,
// plus 1, minus 1 still ends as an exact int64. The result type is decided for the whole column:
// one group whose final sum does not fit turns all groups into float64.
Column sum_of_ints(Groups groups, size_t count, const Column& values) {
  std::vector<__int128> sums(count, 0);
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] != kNoGroup && !values.is_missing(i)) sums[groups[i]] += int_at(values, i);
  const bool fits = std::all_of(sums.begin(), sums.end(), [](__int128 s) {
    return s >= std::numeric_limits<int64_t>::min() && s <= std::numeric_limits<int64_t>::max();
  });
  if (fits) return Column::int64s(std::vector<int64_t>(sums.begin(), sums.end()));
  std::vector<double> out(count);
  for (size_t g = 0; g < count; ++g) out[g] = static_cast<double>(sums[g]);
  return Column::float64s(std::move(out));
}

std::vector<CompensatedSum> sums_of(Groups groups, size_t count, const NumberValues& v) {
  std::vector<CompensatedSum> sums(count);
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] != kNoGroup && !std::isnan(v[i])) sums[groups[i]].add(v[i]);
  return sums;
}

std::vector<int64_t> counts_of(Groups groups, size_t count, const Column& values) {
  std::vector<int64_t> counts(count, 0);
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] != kNoGroup && !values.is_missing(i)) ++counts[groups[i]];
  return counts;
}

// Expects sums and counts taken over the same groups and values. A group with a count of 0 keeps
// NaN, which marks a missing cell in a float64 column.
std::vector<double> means_from(const std::vector<CompensatedSum>& sums,
                               const std::vector<int64_t>& n) {
  std::vector<double> means(sums.size(), nan());
  for (size_t g = 0; g < sums.size(); ++g)
    if (n[g] > 0) means[g] = sums[g].value() / static_cast<double>(n[g]);
  return means;
}

Column float_sums(const std::vector<CompensatedSum>& sums) {
  std::vector<double> out(sums.size());
  for (size_t g = 0; g < sums.size(); ++g) out[g] = sums[g].value();
  return Column::float64s(std::move(out));
}

// Group means; int64 and bool values are summed exactly before the division.
std::vector<double> means_of(Groups groups, size_t count, const Column& values,
                             const NumberValues& v) {
  const std::vector<int64_t> n = counts_of(groups, count, values);
  std::vector<double> means(count, nan());
  if (is_int_like(values)) {
    // The total stays whole until a single conversion at the division. Adding as doubles could
    // lose units above 2^53, where 2^53 + 1 is no longer representable.
    std::vector<__int128> sums(count, 0);
    for (size_t i = 0; i < groups.size(); ++i)
      if (groups[i] != kNoGroup && !values.is_missing(i)) sums[groups[i]] += int_at(values, i);
    for (size_t g = 0; g < count; ++g)
      if (n[g] > 0) means[g] = static_cast<double>(sums[g]) / static_cast<double>(n[g]);
    return means;
  }
  return means_from(sums_of(groups, count, v), n);
}

// `means` and `n` must come from the same groups and values as `v`. For 2, 4 and 6 the mean is 4,
// the squared deviations add up to 4 + 0 + 4 = 8, and the square root of 8 / (3 - 1) gives 2. A
// group with one value stays NaN, as the divisor would be 0.
Column sample_std_from(Groups groups, size_t count, const NumberValues& v,
                       const std::vector<double>& means, const std::vector<int64_t>& n) {
  // Second pass over the deviations: steadier than one-pass formulas when the mean is large.
  std::vector<CompensatedSum> squares(count);
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == kNoGroup || std::isnan(v[i])) continue;
    const double d = v[i] - means[groups[i]];
    squares[groups[i]].add(d * d);
  }
  std::vector<double> out(count, nan());
  for (size_t g = 0; g < count; ++g)
    if (n[g] >= 2) out[g] = std::sqrt(squares[g].value() / static_cast<double>(n[g] - 1));
  return Column::float64s(std::move(out));
}

Column sample_std(Groups groups, size_t count, const Column& values) {
  const NumberValues v(values, "std");
  const std::vector<double> means = means_of(groups, count, values, v);
  return sample_std_from(groups, count, v, means, counts_of(groups, count, values));
}

Column medians(Groups groups, size_t count, const Column& values) {
  const NumberValues v(values, "median");
  // Lay the present values out group after group, then select the middle of each run.
  std::vector<size_t> start(count + 1, 0);
  // Counts go one slot above their group, so that the running sum below turns them into start
  // offsets. Counts of 2, 0 and 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5: group 1 has an
  // empty run, and the last entry is the total.
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] != kNoGroup && !std::isnan(v[i])) ++start[groups[i] + 1];
  for (size_t g = 1; g <= count; ++g) start[g] += start[g - 1];
  std::vector<double> laid(start[count]);
  // A separate write position per group, because `start` must stay unchanged to bound the runs
  // when they are read back.
  std::vector<size_t> fill(start.begin(), start.end() - 1);
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i] != kNoGroup && !std::isnan(v[i])) laid[fill[groups[i]]++] = v[i];
  std::vector<double> out(count, nan());
  for (size_t g = 0; g < count; ++g) {
    const auto b = laid.begin() + static_cast<std::ptrdiff_t>(start[g]);
    const auto e = laid.begin() + static_cast<std::ptrdiff_t>(start[g + 1]);
    const auto len = e - b;
    if (len == 0) continue;
    const auto mid = b + len / 2;
    // Selection takes linear time on average, where a full sort would do more than is needed.
    // Afterwards nothing before `mid` is larger than `*mid`, so for an even length the largest
    // value of the front part is the lower middle. With 7, 1, 5, 3 the upper middle is 5, the
    // lower is 3 and the median is 4.
    std::nth_element(b, mid, e);
    if (len % 2 == 1) {
      out[g] = *mid;
    } else {
      const double lower = *std::max_element(b, mid);
      // The sum of two large finite values, such as 1.6e308 and 1.7e308, overflows to infinity;
      // the halves are then added instead. Halving first is kept for that case because it can lose
      // the last bit of the very smallest values. Infinite inputs keep the plain result.
      const double m = (lower + *mid) / 2;
      out[g] =
          std::isinf(m) && std::isfinite(lower) && std::isfinite(*mid) ? lower / 2 + *mid / 2 : m;
    }
  }
  return Column::float64s(std::move(out));
}

Column distinct_counts(Groups groups, size_t count, const Column& values) {
  const ValueCodes codes = code_values(values);
  const uint64_t width = codes.distinct();
  std::vector<int64_t> out(count, 0);
  U64IdMap seen(std::min<size_t>(groups.size(), 1u << 20));
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == kNoGroup || codes.code[i] == kMissingCode) continue;
    bool added = false;
    // Group and code are packed into one key, as a row and column are in a flat array: with a
    // width of 10, group 2 and code 3 give 23. Codes lie below `width`, so different pairs cannot
    // meet. The product is taken in 64 bits because it can exceed 32.
    seen.insert(uint64_t{groups[i]} * width + codes.code[i], &added);
    if (added) ++out[groups[i]];
  }
  return Column::int64s(std::move(out));
}

// Per group the row that wins under `better` (strict), the earliest row among equals.
template <class Better>
std::vector<uint32_t> best_rows(Groups groups, size_t count, const Column& values, Better better) {
  std::vector<uint32_t> best(count, kNoRow);
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i] == kNoGroup || values.is_missing(i)) continue;
    uint32_t& b = best[groups[i]];
    // A later row replaces the winner only when strictly better, which keeps the earliest among
    // equals. A group without present values is left at kNoRow.
    if (b == kNoRow || better(i, b)) b = static_cast<uint32_t>(i);
  }
  return best;
}

// Turns a "less" on row numbers into a choice of rows. For the maximum the arguments are swapped,
// so a row wins when the current best is less than it; among 4, 9, 9 the first 9 stays. Missing
// rows are dropped by best_rows before any comparison.
Column extreme(Groups groups, size_t count, const Column& values, bool largest) {
  auto pick = [&](auto less) {
    const auto rows = best_rows(groups, count, values, [&](size_t a, size_t b) {
      return largest ? less(b, a) : less(a, b);
    });
    return take_or_missing(values, rows);
  };
  switch (values.type()) {
    case ColumnType::Int64:
    case ColumnType::DateTime: {
      const auto& v = values.int64_values();
      return pick([&](size_t a, size_t b) { return v[a] < v[b]; });
    }
    case ColumnType::Float64: {
      const auto& v = values.float64_values();
      return pick([&](size_t a, size_t b) { return v[a] < v[b]; });
    }
    case ColumnType::Bool: {
      const auto& v = values.bool_values();
      return pick([&](size_t a, size_t b) { return v[a] < v[b]; });
    }
    default: {
      // Texts and mixed cells are ranked up front, so that the scan compares plain ranks instead
      // of cells.
      const ValueRanks r = rank_values(values);
      return pick([&](size_t a, size_t b) { return r.rank[a] < r.rank[b]; });
    }
  }
}

}  // namespace

std::string_view aggregate_name(Aggregate kind) {
  switch (kind) {
    case Aggregate::Sum: return "sum";
    case Aggregate::Mean: return "mean";
    case Aggregate::Median: return "median";
    case Aggregate::Std: return "std";
    case Aggregate::Count: return "count";
    case Aggregate::NUnique: return "nunique";
    case Aggregate::Min: return "min";
    case Aggregate::Max: return "max";
    case Aggregate::First: return "first";
  }
  return "unknown";
}

Column aggregate(Groups groups, size_t count, const Column& values, Aggregate kind) {
  // The helpers index the groups and the values with the same row number, so unequal lengths must
  // be refused before any of them runs.
  if (groups.size() != values.size())
    throw TableError("the value column has " + std::to_string(values.size()) +
                     " rows, the grouping " + std::to_string(groups.size()));
  switch (kind) {
    case Aggregate::Sum: {
      if (is_int_like(values)) return sum_of_ints(groups, count, values);
      return float_sums(sums_of(groups, count, NumberValues(values, "sum")));
    }
    case Aggregate::Mean:
      return Column::float64s(means_of(groups, count, values, NumberValues(values, "mean")));
    case Aggregate::Median: return medians(groups, count, values);
    case Aggregate::Std: return sample_std(groups, count, values);
    case Aggregate::Count: return Column::int64s(counts_of(groups, count, values));
    case Aggregate::NUnique: return distinct_counts(groups, count, values);
    case Aggregate::Min: return extreme(groups, count, values, false);
    case Aggregate::Max: return extreme(groups, count, values, true);
    case Aggregate::First:
      return take_or_missing(
          values, best_rows(groups, count, values, [](size_t, size_t) { return false; }));
  }
  throw TableError("unknown aggregation");
}

Column aggregate(const Grouping& grouping, const Column& values, Aggregate kind) {
  return aggregate(grouping.group_of_row, grouping.group_count(), values, kind);
}

GroupAggregates::GroupAggregates(const Grouping& grouping, const Column& values)
    : grouping_(grouping), values_(values) {}

Column GroupAggregates::aggregate(Aggregate kind) {
  const Groups groups = grouping_.group_of_row;
  const size_t count = grouping_.group_count();
  // Only float64 columns share passes. Int64 and bool columns have their own exact sums, which the
  // cached compensated ones would not reproduce. A length mismatch also goes to the free function,
  // which throws the TableError.
  const bool shared = values_.type() == ColumnType::Float64 && groups.size() == values_.size() &&
                      (kind == Aggregate::Sum || kind == Aggregate::Mean ||
                       kind == Aggregate::Std || kind == Aggregate::Count);
  if (!shared) return trelmor::aggregate(grouping_, values_, kind);
  // A float64 column is read in place: no copy to keep.
  const NumberValues v(values_, aggregate_name(kind));
  // The caches are filled in the order they depend on each other: means need sums and counts, and
  // deviations need means. A call for Std after Mean therefore adds just the pass over the
  // deviations. Results are built from copies, so the cached vectors stay usable for later calls.
  if (!counts_) counts_ = counts_of(groups, count, values_);
  if (kind == Aggregate::Count) return Column::int64s(*counts_);
  if (!sums_) sums_ = sums_of(groups, count, v);
  if (kind == Aggregate::Sum) return float_sums(*sums_);
  if (!means_) means_ = means_from(*sums_, *counts_);
  if (kind == Aggregate::Mean) return Column::float64s(*means_);
  return sample_std_from(groups, count, v, *means_, *counts_);
}

Table group_by(const Table& table, const std::vector<std::string>& keys,
               const std::vector<Aggregation>& aggregations) {
  const Grouping grouping = group_rows(table, keys);
  Table out = grouping.keys;
  // Starting from the key names makes an aggregation that would reuse a key's name fail as well.
  // Two aggregations of one column need at least one explicit output name, since an empty one
  // falls back to the column's own.
  std::set<std::string> names(keys.begin(), keys.end());
  for (const auto& a : aggregations) {
    const ColumnName name = a.output.text.empty() ? ColumnName(a.column) : a.output;
    if (!names.insert(name.text).second)
      throw TableError("group_by would make two columns named " + quoted_name(name.text));
    const Column& values = table.column(a.column);
    // The helpers do not know the column's name, so it is put in front of their message here.
    try {
      out.set_column(name, aggregate(grouping, values, a.kind));
    } catch (const TableError& e) {
      throw TableError("column \"" + a.column + "\": " + e.what());
    }
  }
  return out;
}

}  // namespace trelmor
