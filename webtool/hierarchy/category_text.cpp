/*
 * Turns a category value into its label text, either from a Cell or straight from a column's row.
 * Both overloads share the helpers for fractional numbers and date-times, so a value gets the same
 * label by either path.
 */
#include "webtool/hierarchy/category_text.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace trelmor::web {

namespace {

std::string fractional_text(double value) {
  constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53
  // The finite and range tests come before the cast, which is undefined for NaN or values beyond
  // int64_t. The cast also drops the sign of -0.0.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= kExactWholeLimit)
    return std::to_string(static_cast<int64_t>(value));
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string datetime_text(DateTime t) {
  const CivilDateTime c = to_civil(t);
  if (c.hour == 0 && c.minute == 0 && c.second == 0 && c.micro == 0) return format_iso_date(t);
  std::string text = format_iso_seconds(t);
  // Index 10 is the separator right after the ten characters of YYYY-MM-DD.
  text[10] = ' ';
  return text;
}

}  // namespace

std::string category_text(const Cell& cell) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<T, int64_t>)
          return std::to_string(v);
        else if constexpr (std::is_same_v<T, double>)
          return fractional_text(v);
        else if constexpr (std::is_same_v<T, bool>)
          return v ? "True" : "False";
        else if constexpr (std::is_same_v<T, std::string>)
          return v;
        else
          return datetime_text(v);
      },
      cell);
}

std::string category_text(const Column& column, size_t row) {
  // Tested before the typed reads below, which do not look at missing marks themselves.
  if (column.is_missing(row)) return {};
  switch (column.type()) {
    case ColumnType::Int64: return std::to_string(column.int64_values()[row]);
    case ColumnType::Float64: return fractional_text(column.float64_values()[row]);
    case ColumnType::Text: return std::string(column.text_at(row));
    case ColumnType::DateTime: return datetime_text(column.datetime_at(row));
    // The remaining types go through a Cell and the overload above.
    default: return category_text(column.cell(row));
  }
}

}  // namespace trelmor::web
