#pragma once

#include "common/table/table.h"
#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_inputs.h"

namespace trelmor::dashboard {

struct DashboardCache;

// The chart pages of the dashboard's inner notebook, in order: "Обзор" always, then
// "Категории", "Анализ: {second category}", "Продукты" and "Динамика" when their role is
// set and their data is there. `working` is the working table the dynamics page groups by
// month (nullptr: absent). A failure of the treemap or the dynamics page is caught (a text
// in the overview's right area; an output line); any other failure passes to the caller.
// With a cache, the dynamics page of the same columns comes back from it.
DashboardPages build_chart_pages(const StatisticsTables& stats, const DashboardRoles& roles,
                                 const Table* working, const Facilities& facilities,
                                 DashboardCache* cache = nullptr);

// The pages one by one, for tests and for the failure guards.
ChartPage overview_page(const StatisticsTables& stats, const DashboardRoles& roles,
                        const Facilities& facilities);
ChartPage categories_page(const Table& cat_stats, const std::string& cat_col);
ChartPage second_category_page(const Table& cat2_stats, const std::string& cat2_col);
ChartPage products_page(const Table& prod_stats, const std::string& lbl_col);
// Without a page when the date column holds no date-times or no month results; throws on
// a failure while grouping (the caller's guard turns it into an output line).
std::optional<ChartPage> dynamics_page(const Table& working, const std::string& date_col);

}  // namespace trelmor::dashboard
