/*
 * Checks a table column by column and lays the findings out as a fixed-width text report.
 * check_columns collects the counts for each column, and format_column_report turns them into
 * lines without going back to the table. Field widths are counted in UTF-8 code points, so that
 * Cyrillic names line up with Latin ones.
 */
#include "desktop/workbench/column_report.h"

#include <string_view>

#include "common/table/coercion.h"

namespace trelmor::workbench {

namespace {

// The bytes after the first of a UTF-8 character have the form 10xxxxxx: "Д" is D0 94, where 94 &
// C0 gives 80 but D0 & C0 gives C0.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t code_point_count(std::string_view text) {
  size_t count = 0;
  for (char c : text) count += is_continuation_byte(c) ? 0 : 1;
  return count;
}

// The first `limit` code points of a UTF-8 text.
std::string_view first_code_points(std::string_view text, size_t limit) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (is_continuation_byte(text[i])) continue;
    // The cut falls at the start of the next character: "Дата" with limit 2 stops at byte 4 and
    // keeps "Да".
    if (seen == limit) return text.substr(0, i);
    ++seen;
  }
  return text;
}

void append_padded(std::string& line, std::string_view value, size_t width) {
  line += value;
  const size_t length = code_point_count(value);
  // A value longer than the width is not cut, so it shifts the rest of its line to the right.
  if (length < width) line.append(width - length, ' ');
}

size_t count_negative(const Column& column) {
  size_t negative = 0;
  const auto& missing = column.missing_mask();
  if (column.type() == ColumnType::Int64) {
    const auto& values = column.int64_values();
    for (size_t i = 0; i < values.size(); ++i) negative += (values[i] < 0 && !missing[i]) ? 1 : 0;
  } else if (column.type() == ColumnType::Float64) {
    const auto& values = column.float64_values();
    for (size_t i = 0; i < values.size(); ++i) negative += (values[i] < 0 && !missing[i]) ? 1 : 0;
  }
  return negative;
}

// Present cells that date coercion turns into missing ones.
size_t count_unreadable_dates(const Column& column) {
  if (column.type() == ColumnType::DateTime) return 0;
  // Takes off the cells that were missing already: 5 missing after coercion and 2 before give 3
  // unreadable.
  return to_datetime(column).missing_count() - column.missing_count();
}

std::string status(const ColumnCheck& check) {
  std::string text = (check.missing > 0 || check.negative > 0) ? "❌ ОШИБКИ" : "✅ ОК";
  // Unreadable dates replace the plain verdict: 3 of them with 2 missing cells give "❌ Не даты: 3,
  // есть ошибки".
  if (check.unreadable_dates > 0)
    text = "❌ Не даты: " + std::to_string(check.unreadable_dates) +
           (check.missing > 0 || check.negative > 0 ? ", есть ошибки" : "");
  return text;
}

constexpr std::string_view kSeparator = " | ";

}  // namespace

std::vector<ColumnCheck> check_columns(const Table& table, std::string_view date_column) {
  std::vector<ColumnCheck> checks;
  checks.reserve(table.column_count());
  for (size_t i = 0; i < table.column_count(); ++i) {
    const Column& column = table.column(i);
    checks.push_back({table.name(i).text, std::string(column_type_name(column.type())),
                      column.missing_count(), count_negative(column)});
    // An empty date_column turns this check off; if several columns share the name, each of them
    // is checked.
    if (!date_column.empty() && table.name(i).text == date_column)
      checks.back().unreadable_dates = count_unreadable_dates(column);
  }
  return checks;
}

std::string format_column_report(const std::vector<ColumnCheck>& checks) {
  std::string report;
  append_padded(report, "Колонка", 30);
  report += kSeparator;
  append_padded(report, "Тип", 10);
  report += kSeparator;
  append_padded(report, "NaN", 7);
  report += kSeparator;
  append_padded(report, "Отриц.", 7);
  report += kSeparator;
  report += "Статус\n";
  report += std::string(80, '-') + "\n";
  for (const ColumnCheck& check : checks) {
    // Cutting at 28 leaves at least two spaces in the field of 30.
    append_padded(report, first_code_points(check.name, 28), 30);
    report += kSeparator;
    append_padded(report, check.type_name, 10);
    report += kSeparator;
    append_padded(report, std::to_string(check.missing), 7);
    report += kSeparator;
    append_padded(report, std::to_string(check.negative), 7);
    report += kSeparator;
    report += status(check);
    report += '\n';
  }
  return report;
}

}  // namespace trelmor::workbench
