#pragma once

// Small tables for the web tool tests.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/table/table.h"

namespace trelmor::web::testing_support {

using OptionalTexts = std::vector<std::optional<std::string>>;

inline Column texts(const OptionalTexts& values) { return Column::texts(values); }

// Builds a table from named columns, in order.
inline Table make_table(std::vector<std::pair<std::string, Column>> columns) {
  Table table;
  for (auto& [name, column] : columns) table.set_column(name, std::move(column));
  return table;
}

// Region, City, Sales: (East, A, 10), (East, B, 30), (West, C, 20).
inline Table region_city_sales() {
  return make_table({{"Region", texts({"East", "East", "West"})},
                     {"City", texts({"A", "B", "C"})},
                     {"Sales", Column::int64s({10, 30, 20})}});
}

}  // namespace trelmor::web::testing_support
