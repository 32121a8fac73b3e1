#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/table/table.h"
#include "desktop/analysis/results_storage.h"

namespace trelmor::cli {

// A cell as JSON: whole numbers as integers, finite fractional numbers as doubles, missing
// (and NaN) as null, +inf/-inf as the strings "inf"/"-inf", date-times as
// "YYYY-MM-DDTHH:MM:SS", texts as strings, true/false as booleans.
nlohmann::ordered_json cell_json(const Cell& cell);

// A column name as JSON: its text, or its number when the column is named by a finite
// number (whole values as integers, so a year column is 2023, not 2023.0).
nlohmann::ordered_json column_name_json(const ColumnName& name);

// {"name": ..., "columns": [...], "rows": [[...], ...]}
nlohmann::ordered_json table_json(const std::string& name, const Table& table);

// {"log": [...], "tables": [...]} with the tables in storage insertion order.
nlohmann::ordered_json results_json(const std::vector<std::string>& log,
                                    const analysis::ResultsStorage& storage);

// The text of a results_json document: one-space indent, one log line, column list and
// table row per line, UTF-8 kept as it is (invalid bytes become U+FFFD), ending in a newline.
// Doubles are printed in the shortest form that reads back to the same value.
std::string results_json_text(const nlohmann::ordered_json& results);

}  // namespace trelmor::cli
