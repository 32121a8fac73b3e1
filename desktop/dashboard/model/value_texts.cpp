/*
 * Turns a table cell into the text shown for it, and a percentage into a share text. The cell
 * overload chooses a formatter by the type the cell holds; the column overload answers for text
 * columns itself and passes other cells on to it.
 */
#include "desktop/dashboard/model/value_texts.h"

#include <charconv>
#include <cmath>
#include <variant>

#include "common/text/number_text.h"

namespace trelmor::dashboard {

namespace {

std::string fractional_text(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string text(buffer, result.ptr);
  // to_chars writes 3.0 as "3", so the point and zero are added to keep it apart from a whole
  // number; 2.5 and 1e+22 already hold a point or an exponent and stay.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string datetime_text(DateTime t) {
  if (t == floor_to_day(t)) return format_iso_date(t);
  std::string text = format_iso_seconds(t);
  // Index 10 is the character right after YYYY-MM-DD, between date and time.
  text[10] = ' ';
  return text;
}

}  // namespace

std::string value_text(const Cell& cell) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "nan"; }
    std::string operator()(int64_t v) const { return std::to_string(v); }
    std::string operator()(double v) const { return fractional_text(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
    std::string operator()(DateTime v) const { return datetime_text(v); }
  };
  return std::visit(Visitor{}, cell);
}

std::string value_text(const Column& column, size_t row) {
  if (column.type() == ColumnType::Text)
    return column.is_missing(row) ? "nan" : std::string(column.text_at(row));
  return value_text(column.cell(row));
}

std::string share_text(double share_percent) { return format_plain(share_percent, 1) + "%"; }

}  // namespace trelmor::dashboard
