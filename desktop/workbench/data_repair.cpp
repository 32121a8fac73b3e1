/*
 * Repairs a table in two passes: missing cells first, then negative cells of the number columns.
 * The list of number columns is taken once, before the first pass, and both passes look columns up
 * by name from it. Filled values are therefore seen by the second pass and can be changed and
 * counted there. Each changed column is built anew and put back under its old name, while dropping
 * rows replaces the whole table.
 */
#include "desktop/workbench/data_repair.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/table/compensated_sum.h"

namespace trelmor::workbench {

namespace {

// Missing cells of a number column become `fill`; a whole-number column stays whole when
// the fill is whole.
Column filled_number_column(const Column& column, double fill) {
  const auto& missing = column.missing_mask();
  // The bound keeps the cast below within int64, whose largest value is about 9.22e18. Cells 1 and
  // 3 have the mean 2 and the column stays Int64; cells 1 and 2 have the mean 1.5, so the column
  // becomes Float64.
  if (column.type() == ColumnType::Int64 && std::floor(fill) == fill && std::fabs(fill) < 9.2e18) {
    std::vector<int64_t> values = column.int64_values();
    const auto whole = static_cast<int64_t>(fill);
    for (size_t i = 0; i < values.size(); ++i)
      if (missing[i]) values[i] = whole;
    // No mask is passed, because every cell now has a value.
    return Column::int64s(std::move(values));
  }
  std::vector<double> values = column.type() == ColumnType::Int64
                                   ? column.to_float64().float64_values()
                                   : column.float64_values();
  for (size_t i = 0; i < values.size(); ++i)
    if (missing[i]) values[i] = fill;
  return Column::float64s(std::move(values));
}

// Any other column takes the number 0 in its missing cells and so holds mixed values.
Column zero_filled_other_column(const Column& column) {
  // Present cells keep their own values next to the zeros, so a text column ends up holding both
  // texts and numbers.
  std::vector<Cell> cells(column.size());
  for (size_t i = 0; i < cells.size(); ++i)
    cells[i] = column.is_missing(i) ? Cell{int64_t{0}} : column.cell(i);
  return Column::mixed(std::move(cells));
}

// The mean of the present cells, or nothing when the column has none.
std::optional<double> present_mean(const Column& column) {
  CompensatedSum sum;
  size_t count = 0;
  const auto& missing = column.missing_mask();
  for (size_t i = 0; i < column.size(); ++i) {
    if (missing[i]) continue;
    sum.add(column.number_at(i));
    ++count;
  }
  // This guards the division below; the caller then leaves a wholly missing column as it is.
  if (count == 0) return std::nullopt;
  return sum.value() / static_cast<double>(count);
}

void repair_missing(Table& table, MissingRepair mode, const std::vector<std::string>& numbers) {
  if (mode == MissingRepair::Drop) {
    // A row starts as kept, and one missing cell in any column clears its flag for good, since the
    // flags are combined with &=. The table is filtered once, after all columns have been seen.
    std::vector<uint8_t> keep(table.row_count(), 1);
    for (size_t c = 0; c < table.column_count(); ++c) {
      const auto& missing = table.column(c).missing_mask();
      for (size_t r = 0; r < keep.size(); ++r) keep[r] &= static_cast<uint8_t>(!missing[r]);
    }
    table = table.filter_rows(keep);
    return;
  }
  if (mode == MissingRepair::Mean) {
    // Only number columns are visited here, so missing cells of other columns stay missing in this
    // mode.
    for (const std::string& name : numbers) {
      const Column& column = table.column(name);
      if (column.missing_count() == 0) continue;
      if (const auto mean = present_mean(column))
        table.set_column(name, filled_number_column(column, *mean));
    }
    return;
  }
  for (size_t c = 0; c < table.column_count(); ++c) {
    const Column& column = table.column(c);
    if (column.missing_count() == 0) continue;
    // The new column is complete before set_column replaces the one it was computed from.
    Column filled =
        column.is_number() ? filled_number_column(column, 0) : zero_filled_other_column(column);
    table.set_column(table.name(c), std::move(filled));
  }
}

// Repairs one number column's negative cells; returns how many there were. A column without
// any is left as it is, uncopied.
size_t repair_negative(Table& table, const std::string& name, NegativeRepair mode) {
  const Column& column = table.column(name);
  const auto& missing = column.missing_mask();
  size_t negative = 0;
  if (column.type() == ColumnType::Int64) {
    const std::vector<int64_t>& present = column.int64_values();
    bool has_lowest = false;
    for (size_t i = 0; i < present.size(); ++i) {
      // The number stored under a missing cell is not data, so it is neither counted nor tested
      // for being the lowest.
      if (missing[i] || present[i] >= 0) continue;
      ++negative;
      has_lowest |= present[i] == std::numeric_limits<int64_t>::min();
    }
    if (negative == 0) return 0;
    // The lowest whole number has no whole absolute value: such a column turns fractional.
    if (!has_lowest || mode == NegativeRepair::Zero) {
      std::vector<int64_t> values = present;
      for (auto& v : values)
        if (v < 0) v = mode == NegativeRepair::Abs ? -v : 0;
      // The mask goes along because cells can still be missing here: the mean repair leaves a
      // column without present cells unfilled.
      table.set_column(name, Column::int64s(std::move(values), missing));
      return negative;
    }
  } else {
    const std::vector<double>& present = column.float64_values();
    // Negative zero and NaN do not compare below zero, so neither is counted.
    for (size_t i = 0; i < present.size(); ++i) negative += (!missing[i] && present[i] < 0) ? 1 : 0;
    if (negative == 0) return 0;
  }
  // A whole-number column gets here only for Abs with the lowest int64 present:
  // -9223372036854775808 becomes 9223372036854775808.0. All its other cells become doubles too,
  // which are exact only up to 2^53 in general.
  std::vector<double> values = column.type() == ColumnType::Int64
                                   ? column.to_float64().float64_values()
                                   : column.float64_values();
  for (auto& v : values) {
    if (mode == NegativeRepair::Abs)
      v = std::fabs(v);
    else if (v < 0)
      v = 0;
  }
  table.set_column(name, Column::float64s(std::move(values), missing));
  return negative;
}

}  // namespace

// The order decides the result. For the whole-number cells -4, missing, 2 with Mean and Abs, the
// gap is filled with -1, the cells then become 4, 1, 2, and the returned count is 2, the filled
// cell included. Taking absolute values first would have given a mean of 3.
size_t repair_table(Table& table, MissingRepair missing, NegativeRepair negative) {
  std::vector<std::string> numbers;
  for (size_t c = 0; c < table.column_count(); ++c)
    if (table.column(c).is_number()) numbers.push_back(table.name(c).text);

  repair_missing(table, missing, numbers);

  size_t fixed = 0;
  for (const std::string& name : numbers) fixed += repair_negative(table, name, negative);
  return fixed;
}

}  // namespace trelmor::workbench
