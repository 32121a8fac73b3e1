#pragma once

#include "common/table/table.h"
#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_inputs.h"

namespace trelmor::dashboard {

struct DashboardCache;
class CategoryColours;

// The one notice the dashboard shows when the filters leave no row.
inline constexpr std::string_view kNoMatchingRows =
    "Нет строк, подходящих под выбранные фильтры.\n"
    "Измените период, категории или продукт — или нажмите «❌ Сброс», чтобы вернуть все строки.";

// The chart pages of the dashboard's inner notebook, in order: "Обзор" always, then
// "Категории", "Анализ: {second category}", "Продукты" and "Динамика" when their role is
// set and their data is there. `working` is the working table the dynamics page groups by
// month (nullptr: absent). A failure of the treemap or the dynamics page is caught (a text
// in the overview's right area; an output line); any other failure passes to the caller.
// With a cache, the dynamics page of the same columns comes back from it. The pie and the
// treemap colour each category by `colours` (the run's order), or without it by the order of
// `cat_stats`' rows.
DashboardPages build_chart_pages(const StatisticsTables& stats, const DashboardRoles& roles,
                                 const Table* working, const Facilities& facilities,
                                 DashboardCache* cache = nullptr,
                                 const CategoryColours* colours = nullptr);

// What the dashboard shows when the filters leave no row: the overview page alone, holding
// kNoMatchingRows, instead of empty charts.
DashboardPages no_matching_rows_pages();

// The pages one by one, for tests and for the failure guards.
ChartPage overview_page(const StatisticsTables& stats, const DashboardRoles& roles,
                        const Facilities& facilities, const CategoryColours* colours = nullptr);
ChartPage categories_page(const Table& cat_stats, const std::string& cat_col);
ChartPage second_category_page(const Table& cat2_stats, const std::string& cat2_col);
ChartPage products_page(const Table& prod_stats, const std::string& lbl_col);
// Without a page when the date column holds no date-times or no month results; throws on
// a failure while grouping (the caller's guard turns it into an output line).
std::optional<ChartPage> dynamics_page(const Table& working, const std::string& date_col);

}  // namespace trelmor::dashboard
