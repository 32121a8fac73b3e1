/*
 * Builds ordered JSON from the run's log and stored tables, then lays out its text by hand,
 * because lists are spread over lines while each table row stays on one. results_json goes through
 * table_json down to single names and cells; results_json_text walks the finished value back
 * through table_text. The text side reads keys with at(), which throws when a key is missing, so
 * key names must match on both sides.
 */
#include "desktop/cli/result_json.h"

#include <cmath>
#include <variant>

namespace trelmor::cli {

namespace {

using nlohmann::ordered_json;

// Joins several lambdas into one visitor; the braces deduce Ts, which for an aggregate without a
// deduction guide needs C++20.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// JSON has no literal for these values, and the library would print infinities as null, the same
// as a missing cell.
ordered_json double_json(double value) {
  if (std::isnan(value)) return nullptr;
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

std::string scalar_text(const ordered_json& value) {
  // The replace handler matters: the default one throws on invalid UTF-8.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// An array of scalars on one line: ["a", 1.5, null]
std::string inline_array(const ordered_json& array) {
  std::string text = "[";
  for (size_t i = 0; i < array.size(); ++i) {
    if (i > 0) text += ", ";
    text += scalar_text(array[i]);
  }
  return text + "]";
}

// A list with one item per line at the given indent, or [] when empty.
template <typename ItemText>
std::string line_list(const ordered_json& array, const std::string& indent, ItemText item_text) {
  if (array.empty()) return "[]";
  std::string text = "[\n";
  for (size_t i = 0; i < array.size(); ++i) {
    text += indent + " " + item_text(array[i]);
    text += i + 1 < array.size() ? ",\n" : "\n";
  }
  return text + indent + "]";
}

std::string table_text(const ordered_json& table) {
  // Fixed to the nesting: line_list puts a table's brace after two spaces, so its keys take three
  // and the closing brace two.
  const std::string indent = "   ";
  return "{\n" + indent + "\"name\": " + scalar_text(table.at("name")) + ",\n" + indent +
         "\"columns\": " + inline_array(table.at("columns")) + ",\n" + indent +
         "\"rows\": " + line_list(table.at("rows"), indent, inline_array) + "\n  }";
}

}  // namespace

ordered_json cell_json(const Cell& cell) {
  // Overloads match by exact type, so a bool is not turned into a number. The spelled-out return
  // types give std::visit the single result type it requires.
  return std::visit(
      Overloaded{[](std::monostate) -> ordered_json { return nullptr; },
                 [](int64_t v) -> ordered_json { return v; },
                 [](double v) { return double_json(v); }, [](bool v) -> ordered_json { return v; },
                 [](const std::string& v) -> ordered_json { return v; },
                 [](DateTime v) -> ordered_json { return format_iso_seconds(v); }},
      cell);
}

ordered_json column_name_json(const ColumnName& name) {
  // A NaN or infinite number falls back to the column's text.
  if (!name.number || !std::isfinite(*name.number)) return name.text;
  const double number = *name.number;
  // Whole numbers within the exactly representable range print without a fraction.
  if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0)
    return static_cast<int64_t>(number);
  // Reached by fractions such as 0.5 and by whole numbers from 2^53 up in magnitude.
  return number;
}

ordered_json table_json(const std::string& name, const Table& table) {
  ordered_json columns = ordered_json::array();
  for (const ColumnName& column_name : table.names())
    columns.push_back(column_name_json(column_name));
  // Created as an array so that a table without rows yields [] and not null.
  ordered_json rows = ordered_json::array();
  for (size_t row = 0; row < table.row_count(); ++row) {
    ordered_json cells = ordered_json::array();
    for (size_t c = 0; c < table.column_count(); ++c)
      cells.push_back(cell_json(table.column(c).cell(row)));
    rows.push_back(std::move(cells));
  }
  return ordered_json{{"name", name}, {"columns", std::move(columns)}, {"rows", std::move(rows)}};
}

ordered_json results_json(const std::vector<std::string>& log,
                          const analysis::ResultsStorage& storage) {
  ordered_json tables = ordered_json::array();
  for (const std::string& name : storage.names())
    tables.push_back(table_json(name, storage.get(name)));
  return ordered_json{{"log", log}, {"tables", std::move(tables)}};
}

std::string results_json_text(const ordered_json& results) {
  return "{\n \"log\": " + line_list(results.at("log"), " ", scalar_text) +
         ",\n \"tables\": " + line_list(results.at("tables"), " ", table_text) + "\n}\n";
}

}  // namespace trelmor::cli
