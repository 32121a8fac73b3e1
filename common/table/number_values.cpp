/*
 * Gives columns of numbers and true/false values one reading as doubles. The NumberValues
 * constructor first has require_numbers refuse unsuitable columns, then points its span at the
 * column's own array or at a converted copy.
 */
#include "common/table/number_values.h"

#include <cmath>
#include <string>

#include "common/table/table.h"

namespace trelmor {

bool holds_numbers(const Column& column) {
  switch (column.type()) {
    case ColumnType::Int64:
    case ColumnType::Float64:
    case ColumnType::Bool: return true;
    case ColumnType::Text:
    case ColumnType::DateTime: return false;
    case ColumnType::Mixed:
      // A mixed column with no cells passes, as nothing in it speaks against numbers.
      for (const Cell& c : column.mixed_cells())
        if (std::holds_alternative<std::string>(c) || std::holds_alternative<DateTime>(c))
          return false;
      return true;
  }
  return false;
}

void require_numbers(const Column& column, std::string_view operation) {
  if (holds_numbers(column)) return;
  const std::string holds = column.type() == ColumnType::Mixed
                                ? "texts or date-times"
                                : std::string(column_type_name(column.type()));
  throw TableError(std::string(operation) + " needs a number column, but the column holds " +
                   holds + " (convert it with to_numeric first)");
}

NumberValues::NumberValues(const Column& column, std::string_view operation) {
  require_numbers(column, operation);
  if (column.type() == ColumnType::Float64) {
    // No copy is made, so the column must outlive this object and keep its array unchanged.
    values_ = column.float64_values();
    return;
  }
  converted_.resize(column.size());
  // Int64 values beyond 2^53 may be rounded here.
  for (size_t i = 0; i < converted_.size(); ++i) converted_[i] = column.number_at(i);
  // Set after the resize, which could otherwise move the array away from under the span.
  values_ = converted_;
}

}  // namespace trelmor
