#pragma once

#include <string>

#include "common/table/table.h"

namespace trelmor::dashboard {

// The column roles of the run that built the dashboard; an empty name: role not chosen.
struct DashboardRoles {
  std::string date_col;
  std::string cat_col;
  std::string cat2_col;
  std::string lbl_col;
};

// The optional facilities, fixed at program start.
struct Facilities {
  bool calendar_picker = true;
  bool treemap_layout = true;
};

// The statistics tables the pages are drawn from: one row per product, first-category or
// second-category value with at least that column and "Суммарные_Продажи"; an empty Table
// for a role not chosen. The profit flag and total travel with them; no page draws them.
struct StatisticsTables {
  Table prod_stats;
  Table cat_stats;
  Table cat2_stats;
  bool has_profit = false;
  double total_sales = 0;
};

// A table with no rows or no columns.
inline bool is_empty_table(const Table& t) { return t.row_count() == 0 || t.column_count() == 0; }

}  // namespace trelmor::dashboard
