#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/dashboard/model/dashboard_session.h"

namespace trelmor::cli {

// What the dashboard shows after the run (and after one filter action, when asked).
struct DashboardDocument {
  dashboard::DashboardRoles roles;
  dashboard::FilterPanelModel filter_panel;
  std::optional<dashboard::FilterSelection> filters;  // the applied filter action, if any
  dashboard::StatisticsTables statistics;             // what the pages were drawn from
  dashboard::DashboardPages pages;
  std::vector<std::string> output_lines;
  std::vector<std::string> log;  // the dashboard build's log line
  std::optional<dashboard::SidePanelModel> side_panel;
};

nlohmann::ordered_json dashboard_json(const DashboardDocument& document);

// The JSON text: two-space indent, arrays of plain values on one line, ending in a newline.
std::string dashboard_json_text(const nlohmann::ordered_json& document);

}  // namespace trelmor::cli
