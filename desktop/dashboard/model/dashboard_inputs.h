#pragma once

#include <string>

#include "common/table/table.h"
#include "desktop/analysis/statistics_tables.h"

namespace trelmor::dashboard {

// The column roles of the run that built the dashboard; an empty name: role not chosen.
struct DashboardRoles {
  std::string date_col;
  std::string cat_col;
  std::string cat2_col;
  std::string lbl_col;
};

// The optional facilities, found once at program start and fixed for the run. The program
// runs in full without either: the period filter falls back to text entries and the overview
// page to a notice instead of the treemap.
struct Facilities {
  bool calendar_picker = true;  // HAS_CALENDAR_PICKER
  bool treemap_layout = true;   // HAS_TREEMAP_LAYOUT
};

// The statistics tables the pages are drawn from, as the run left them or regrouped.
using analysis::StatisticsTables;

// A table with no rows or no columns.
inline bool is_empty_table(const Table& t) { return t.row_count() == 0 || t.column_count() == 0; }

}  // namespace trelmor::dashboard
