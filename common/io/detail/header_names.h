#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/table/table.h"

namespace trelmor {

// Makes a header row into distinct column names, left to right:
// - an empty (or absent) header cell at 0-based position i is named "Unnamed: i";
// - a name already taken gets the first free suffix ".1", ".2", ... ("Цена", "Цена.1").
std::vector<ColumnName> make_unique_column_names(
    const std::vector<std::optional<ColumnName>>& header);

}  // namespace trelmor
