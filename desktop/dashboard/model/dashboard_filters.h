#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/table.h"
#include "desktop/dashboard/model/dashboard_inputs.h"

namespace trelmor::dashboard {

struct DashboardCache;

// The values a filter list or the product box offers: the distinct non-missing values of a
// snapshot column in ascending order (numbers by value, texts by character code, so Zeta,
// alpha, Банан), each with the text it shows.
struct FilterEntries {
  std::vector<Cell> values;
  std::vector<std::string> texts;

  size_t size() const { return values.size(); }
  // The entry that reads `text`, if any.
  std::optional<Cell> value_of(std::string_view text) const;
};

// Built with one hash grouping of the column.
FilterEntries filter_entries(const Table& snapshot, const std::string& column);

inline constexpr std::string_view kAllProducts = "Все";

// What the filter panel shows, fixed at the dashboard build.
struct FilterPanelModel {
  bool period = false;  // the period entries (date role set)
  bool calendar_pickers = false;
  std::optional<FilterEntries> categories;   // first category list; absent without the role
  std::optional<FilterEntries> categories2;  // second category list
  std::optional<FilterEntries> products;     // product box; "Все" comes before these
  std::string category_label;                // "{column}:"
  std::string category2_label;
  // The snapshot's earliest and latest readable dates: the calendar opens at the last one
  // and offers no day outside them. Absent without a date role or a readable date.
  std::optional<DateTime> first_date;
  std::optional<DateTime> last_date;
};

FilterPanelModel filter_panel_model(const Table& snapshot, const DashboardRoles& roles,
                                    const Facilities& facilities);

// How many rows the filters leave of the snapshot's, and how many of those have no readable
// date (with a date role): the dynamics page and the side panel leave them out.
struct RowsShown {
  size_t shown = 0;
  size_t total = 0;
  size_t undated = 0;
};

// The line that tells how many rows the filters leave: "Показано 38 671 из 998 956 строк",
// and when some of them have no readable date a second line that counts them.
std::string rows_shown_text(size_t shown, size_t total, size_t undated = 0);
std::string rows_shown_text(const RowsShown& rows);

// Rows whose value in the date column is missing or does not read as a date.
size_t rows_without_date(const Table& working, const std::string& date_col);

// The filter values as the panel holds them at the moment of a filter action.
struct FilterSelection {
  std::string date_from;
  std::string date_to;
  std::vector<Cell> categories;   // selected first-category values ("or")
  std::vector<Cell> categories2;  // selected second-category values ("or")
  std::optional<Cell> product;    // absent: "Все"
};

// The product choice for a product box text: absent for "" and "Все", else the entry that
// reads so (a text cell when none does).
std::optional<Cell> product_choice(const FilterEntries& products, std::string_view text);

// A period text as a moment: a date alone is midnight at its start. Blanks around it are
// ignored; nullopt for an empty or unreadable text (the bound is then skipped).
std::optional<DateTime> read_period_bound(std::string_view text);

// The statistics regrouped from a working table: per role one row per value (ascending,
// missing left out) with the role column, "Суммарные_Продажи", "Средние_Продажи" and
// "Количество_транзакций"; an empty Table for a role not set. Total of "Продажи" (0 without
// the column) and whether there is a "Прибыль" column.
// With a cache, statistics of the same columns come back from it.
StatisticsTables regroup_statistics(const Table& working, const DashboardRoles& roles,
                                    DashboardCache* cache = nullptr);

// The working table and statistics a filter action leaves. On a failure `stats` is absent,
// `failure_line` holds "Ошибка при фильтрации: {error}" and `working` what the steps had made
// of the snapshot's copy so far.
struct FilteredWorkingTable {
  Table working;
  std::optional<StatisticsTables> stats;
  std::optional<std::string> failure_line;
};

// Steps 1 to 7 of the filter action: a copy of the snapshot, its date column converted to
// date-times (when a date role is set), narrowed by every filter ("and" across controls,
// "or" within a list), and regrouped.
// With a cache, the snapshot's converted copy and the statistics are reused when they
// would come out the same.
FilteredWorkingTable filter_working_table(const Table& snapshot, const DashboardRoles& roles,
                                          const FilterSelection& selection,
                                          DashboardCache* cache = nullptr);

// Rows whose value is one of `values` (as cells_equal sees them), as a keep mask; one pass.
std::vector<uint8_t> rows_matching_any(const Column& column, const std::vector<Cell>& values);

}  // namespace trelmor::dashboard
