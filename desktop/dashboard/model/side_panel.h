#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/table/table.h"
#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_inputs.h"

namespace trelmor::dashboard {

struct DashboardCache;

// The grey of a change line that compares with nothing.
inline constexpr std::string_view kNoComparisonGrey = "#888888";

// One KPI card: title, value, and optionally a change line "{arrow} {delta}".
struct KpiCard {
  std::string title;
  std::string value_text;
  std::optional<std::string> delta_text;
  bool positive = true;
  // False when the twelve months before hold no row: the delta then says so, with no arrow.
  bool compared = true;

  // "▲" for a positive change, "▼" otherwise; colour DASH_GREEN or DASH_RED. Without a
  // comparison no arrow, in grey.
  std::string arrow() const { return compared ? (positive ? "▲" : "▼") : ""; }
  std::string colour() const {
    return std::string(!compared ? kNoComparisonGrey : positive ? DASH_GREEN : DASH_RED);
  }
};

// What the panel says in place of figures it does not have.
inline constexpr std::string_view kNoData = "Нет данных";
inline constexpr std::string_view kNothingToCompare = "нет данных за предыдущие 12 мес";
inline constexpr std::string_view kNoRowsLeft = "Нет данных: не осталось ни одной строки";
inline constexpr std::string_view kNoDatedRows = "Нет данных: ни в одной строке нет читаемой даты";

// A half of the bottom row: a chart, or a placeholder text ("Продукты не выбраны").
struct SidePanelHalf {
  std::optional<Figure> chart;
  std::string placeholder;
};

// The twelve-month figures the panel shows and what they were computed from.
struct TwelveMonthFigures {
  std::optional<DateTime> last_date;       // absent when no row has a date
  std::optional<DateTime> current_start;   // last date minus 12 calendar months
  std::optional<DateTime> previous_start;  // last date minus 24 calendar months
  double revenue_now = 0;
  double revenue_before = 0;
  // Percent; 0 when revenue_before is 0; NaN when the previous window holds no row, as
  // there is nothing to compare with.
  double revenue_change = 0;
  bool has_profit = false;
  double profit_now = 0;
  double profit_before = 0;
  double profit_change = 0;  // as revenue_change
};

// Without a single dated row (the filters left none, or no date could be read) every part of
// the panel says there is no data: the cards' values, the monthly chart's place and the
// halves of a chosen role; no zero amounts, changes or empty axes.
struct SidePanelModel {
  TwelveMonthFigures figures;
  std::vector<KpiCard> cards;  // revenue, then profit (with a profit column)
  Figure monthly_revenue;      // 5.2 x 2.2 inches; a centred text when no month results
  SidePanelHalf products;
  SidePanelHalf categories;
};

// The cache key of the panel last built: rows, latest value of the date column as it is
// (before any conversion), and the total of "Продажи".
struct SidePanelKey {
  size_t rows = 0;
  Cell latest_date;
  double total_sales = 0;
  bool operator==(const SidePanelKey& o) const;
};

SidePanelKey side_panel_key(const Table& working, const std::string& date_col);

// The panel for the working table as it is. Throws TableError when a needed column is absent.
SidePanelModel side_panel_model(const Table& working, const DashboardRoles& roles);

// build_side_dashboard: nothing (nullopt) without a working table or date role, or when the
// key equals `last_key`; otherwise stores the key and returns the new panel.
std::optional<SidePanelModel> build_side_panel(const Table* working, const DashboardRoles& roles,
                                               std::optional<SidePanelKey>& last_key);

// The refresh of the run's end and of a filter action: build, forget the key, build again.
// The second build always runs when the first could, so the panel is built once here; with
// a cache, the key and panel of the same columns come back from it.
std::optional<SidePanelModel> refresh_side_panel(const Table* working, const DashboardRoles& roles,
                                                 std::optional<SidePanelKey>& last_key,
                                                 DashboardCache* cache = nullptr);

// kpi_card's texts for an amount and a change: "1 234 567" and "+12.5%"; without a change
// (nothing to compare with) the delta says so.
KpiCard kpi_card(std::string title, double amount, std::optional<double> change);

// barh_top_bottom: the five largest entries largest first, then the five smallest smallest
// first (an entry may be in both), top bars DASH_ORANGE and bottom bars "#cccccc".
// `names` and `sums` are in ascending order of the sums.
Figure top_bottom_chart(const std::vector<std::string>& names, const std::vector<double>& sums,
                        const std::string& title);

}  // namespace trelmor::dashboard
