#pragma once

#include "common/table/table.h"

namespace trelmor::analysis {

// The statistics tables a run leaves for the dashboard: one row per product, first-category
// or second-category value with at least that column and "Суммарные_Продажи"; an empty Table
// for a role not chosen. The profit flag and total travel with them; no page draws them.
struct StatisticsTables {
  Table prod_stats;
  Table cat_stats;
  Table cat2_stats;
  bool has_profit = false;
  double total_sales = 0;
};

}  // namespace trelmor::analysis
