/*
 * Reads table columns as numbers: tells whether a column holds any, copies one out with gaps as 0,
 * and computes sum, mean and sample deviation. The three aggregates leave missing values out
 * instead of counting them as 0, and add through CompensatedSum to limit rounding error.
 */
#include "desktop/analysis/measure_columns.h"

#include <cmath>

#include "common/table/coercion.h"
#include "common/table/compensated_sum.h"
#include "common/text/number_parse.h"

namespace trelmor::analysis {

bool holds_a_number(const Column& column) {
  switch (column.type()) {
    case ColumnType::Int64:
    case ColumnType::Float64:
    // One value that is not missing is enough; an empty column compares 0 with 0 and gives false.
    case ColumnType::Bool: return column.missing_count() < column.size();
    case ColumnType::DateTime: return false;
    case ColumnType::Text:
    case ColumnType::Mixed: break;
  }
  // Stops at the first number, and reads each distinct text once: a column of numbers
  // written as text answers at its first row, without converting the whole column.
  const auto reads_as_number = [](std::string_view text) { return parse_number(text).has_value(); };
  if (column.type() == ColumnType::Text) {
    const std::vector<uint32_t>& codes = column.text_codes();
    std::vector<uint8_t> tried(column.dictionary().size(), 0);
    for (size_t row = 0; row < codes.size(); ++row) {
      // The missing test comes first, so a missing row's code is not used as an index into tried.
      if (column.is_missing(row) || tried[codes[row]]) continue;
      tried[codes[row]] = 1;
      if (reads_as_number(column.text_at(row))) return true;
    }
    return false;
  }
  for (const Cell& cell : column.mixed_cells()) {
    if (const auto* text = std::get_if<std::string>(&cell)) {
      if (reads_as_number(*text)) return true;
    } else if (std::holds_alternative<int64_t>(cell) || std::holds_alternative<bool>(cell)) {
      return true;
    } else if (const auto* number = std::get_if<double>(&cell); number && !std::isnan(*number)) {
      return true;
    }
  }
  return false;
}

std::vector<double> numbers_or_zero(const Column& column) {
  // Number columns are read where they are; only other kinds need a coerced copy first.
  if (column.type() == ColumnType::Float64) {
    std::vector<double> out(column.float64_values());
    const std::vector<uint8_t>& missing = column.missing_mask();
    for (size_t i = 0; i < out.size(); ++i)
      if (missing[i]) out[i] = 0.0;
    return out;
  }
  if (column.type() == ColumnType::Int64) {
    const std::vector<int64_t>& values = column.int64_values();
    std::vector<double> out(values.size());
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = column.is_missing(i) ? 0.0 : static_cast<double>(values[i]);
    return out;
  }
  // Text that cannot be read as a number is expected to come back missing and so keeps the 0 that
  // out starts with.
  const Column numeric = to_numeric(column);
  std::vector<double> out(numeric.size(), 0.0);
  for (size_t i = 0; i < out.size(); ++i)
    if (!numeric.is_missing(i)) out[i] = numeric.number_at(i);
  return out;
}

double column_sum(const Column& column) {
  CompensatedSum sum;
  for (size_t i = 0; i < column.size(); ++i)
    if (!column.is_missing(i)) sum.add(column.number_at(i));
  return sum.value();
}

double column_mean(const Column& column) {
  CompensatedSum sum;
  size_t n = 0;
  for (size_t i = 0; i < column.size(); ++i) {
    if (column.is_missing(i)) continue;
    sum.add(column.number_at(i));
    ++n;
  }
  // Without values the mean is NaN, whereas column_sum gives 0 for the same column.
  return n == 0 ? std::nan("") : sum.value() / static_cast<double>(n);
}

double sample_std(std::span<const double> values) {
  CompensatedSum sum;
  size_t n = 0;
  for (double v : values) {
    if (std::isnan(v)) continue;
    sum.add(v);
    ++n;
  }
  // The divisor n - 1 needs at least two values.
  if (n < 2) return std::nan("");
  const double mean = sum.value() / static_cast<double>(n);
  CompensatedSum squares;
  // This pass must skip the same values as the first, or n and the mean would not match the
  // squares.
  for (double v : values) {
    if (std::isnan(v)) continue;
    squares.add((v - mean) * (v - mean));
  }
  // For 2, 4 and 6 the mean is 4, the squares add up to 8, and 8 / 2 gives a deviation of 2.
  return std::sqrt(squares.value() / static_cast<double>(n - 1));
}

}  // namespace trelmor::analysis
