#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/table/table.h"

namespace trelmor::web {

// The six page values of a chart request, in binding order.
struct ChartRequest {
  std::vector<std::string> levels;          // outermost first; empty when nothing is picked
  std::optional<std::string> value_column;  // absent when nothing is picked
  std::string chart;                        // "Sunburst", "Treemap", anything else: icicle
  std::string aggregate;                    // "SUM", "AVG", anything else: count
  std::string preset;                       // a PALETTE_PRESETS name; others: the first preset
  std::string theme;                        // "dark", anything else: light
};

// The chart binding: always a figure. `table` is the one reference to the current table that
// this request uses throughout; it is never changed. A failure writes
// "CRITICAL ERROR in update_graph: {message}" as one line to `log` and gives the failure figure.
nlohmann::ordered_json update_graph(const ChartRequest& request,
                                    const std::shared_ptr<const Table>& table, std::ostream& log);

}  // namespace trelmor::web
