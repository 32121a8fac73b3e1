/*
 * Builds the choices for the filter panel and applies the user's selection to the dashboard's
 * table. filter_working_table runs the steps in a fixed order: convert the date column, drop the
 * rows that fail a filter, then regroup the statistics from what is left. The order matters
 * because the period filter reads dates as integer microseconds, which needs a converted column.
 * Conversion and regrouping go through the optional cache, which recognises a table by its column
 * objects, so a selection that filters nothing leaves those objects alone.
 */
#include "desktop/dashboard/model/dashboard_filters.h"

#include "desktop/analysis/column_names.h"

#include <algorithm>
#include <exception>

#include "common/dates/date_parse.h"
#include "common/parallel/worker_pool.h"
#include "common/table/aggregation.h"
#include "common/table/cell_view.h"
#include "common/table/coercion.h"
#include "common/table/grouping.h"
#include "common/text/number_text.h"
#include "desktop/dashboard/model/dashboard_cache.h"
#include "desktop/dashboard/model/value_texts.h"

namespace trelmor::dashboard {

// texts and values are parallel lists. If two values share one text, the first one is returned.
std::optional<Cell> FilterEntries::value_of(std::string_view text) const {
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == text) return values[i];
  return std::nullopt;
}

FilterEntries filter_entries(const Table& snapshot, const std::string& column) {
  // Group keys are the distinct non-missing values in ascending compare_cells order.
  const Grouping grouping = group_rows(snapshot, {column});
  const Column& keys = grouping.keys.column(0);
  FilterEntries entries;
  entries.values.reserve(keys.size());
  entries.texts.reserve(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    entries.values.push_back(keys.cell(i));
    entries.texts.push_back(value_text(keys, i));
  }
  return entries;
}

namespace {

void date_range(const Column& column, FilterPanelModel& model) {
  // Holds the converted column for as long as the reference `dates` is in use; a column that
  // already has date-times is read in place.
  std::optional<Column> converted;
  if (column.type() != ColumnType::DateTime) converted = to_datetime(column);
  const Column& dates = converted ? *converted : column;
  const std::vector<int64_t>& micros = dates.int64_values();
  for (size_t i = 0; i < dates.size(); ++i) {
    // Missing entries are passed over before their number is read. If no date remains, both ends
    // of the range stay unset.
    if (dates.is_missing(i)) continue;
    if (!model.first_date || micros[i] < model.first_date->micros)
      model.first_date = DateTime{micros[i]};
    if (!model.last_date || micros[i] > model.last_date->micros)
      model.last_date = DateTime{micros[i]};
  }
}

// "строки" after a count ending in 1 (but not 11): "из 21 строки", else "из 5 строк".
const char* rows_word(size_t count) {
  // The second test looks at the last two digits, so 111 gives "строк" while 121 gives "строки".
  return count % 10 == 1 && count % 100 != 11 ? "строки" : "строк";
}

}  // namespace

std::string rows_shown_text(size_t shown, size_t total, size_t undated) {
  std::string text = "Показано " + format_thousands_blanks(static_cast<std::uint64_t>(shown)) +
                     " из " + format_thousands_blanks(static_cast<std::uint64_t>(total)) + " " +
                     rows_word(total);
  // The second line appears only when there are undated rows. The noun above agrees with the
  // total, the number it follows, and not with the rows shown.
  if (undated > 0)
    text += "\nбез читаемой даты: " + format_thousands_blanks(static_cast<std::uint64_t>(undated)) +
            " — не входят в «Динамику» и сводку";
  return text;
}

std::string rows_shown_text(const RowsShown& rows) {
  return rows_shown_text(rows.shown, rows.total, rows.undated);
}

size_t rows_without_date(const Table& working, const std::string& date_col) {
  const Column& column = working.column(date_col);
  std::optional<Column> converted;
  if (column.type() != ColumnType::DateTime) converted = to_datetime(column);
  const Column& dates = converted ? *converted : column;
  // Counted after conversion, so a text that did not become a date counts as missing along with
  // the cells that were blank from the start.
  size_t missing = 0;
  for (size_t i = 0; i < dates.size(); ++i) missing += dates.is_missing(i) ? 1 : 0;
  return missing;
}

FilterPanelModel filter_panel_model(const Table& snapshot, const DashboardRoles& roles,
                                    const Facilities& facilities) {
  FilterPanelModel model;
  model.period = !roles.date_col.empty();
  model.calendar_pickers = facilities.calendar_picker;
  // The range is worked out only for calendar pickers, as it takes a pass over the whole column
  // and perhaps a conversion.
  if (model.period && model.calendar_pickers) date_range(snapshot.column(roles.date_col), model);
  if (!roles.cat_col.empty()) {
    model.categories = filter_entries(snapshot, roles.cat_col);
    model.category_label = roles.cat_col + ":";
  }
  if (!roles.cat2_col.empty()) {
    model.categories2 = filter_entries(snapshot, roles.cat2_col);
    model.category2_label = roles.cat2_col + ":";
  }
  if (!roles.lbl_col.empty()) model.products = filter_entries(snapshot, roles.lbl_col);
  return model;
}

std::optional<Cell> product_choice(const FilterEntries& products, std::string_view text) {
  if (text.empty() || text == kAllProducts) return std::nullopt;
  if (auto value = products.value_of(text)) return value;
  // A text that is not among the entries still counts as a choice and is compared as typed, rather
  // than being treated as no filter.
  return Cell{std::string(text)};
}

std::optional<DateTime> read_period_bound(std::string_view text) {
  // A blank field means no bound on that side, so the caller skips the comparison altogether.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return std::nullopt;
  return parse_datetime_text(text);
}

// Returns one byte per row, 1 for a match and 0 otherwise. An empty list matches nothing here;
// treating an empty list as no filter is up to the caller. Missing cells do not match.
std::vector<uint8_t> rows_matching_any(const Column& column, const std::vector<Cell>& values) {
  std::vector<uint8_t> keep(column.size(), 0);
  if (values.empty()) return keep;
  if (column.type() == ColumnType::Text) {
    // One dictionary look-up per value, then one pass over the codes.
    const TextDictionary& dictionary = column.dictionary();
    std::vector<uint8_t> wanted(dictionary.size(), 0);
    bool any = false;
    for (const Cell& value : values) {
      const auto* text = std::get_if<std::string>(&value);
      // A value that is not text, or is not in the dictionary, cannot occur in this column. If
      // that holds for all of them, the pass over the rows is skipped.
      if (text == nullptr) continue;
      const uint32_t code = dictionary.find(*text);
      if (code == TextDictionary::kNotFound) continue;
      wanted[code] = 1;
      any = true;
    }
    if (!any) return keep;
    const auto& codes = column.text_codes();
    // The missing test comes first, so the code of a missing cell is not used as an index.
    for (size_t i = 0; i < keep.size(); ++i) keep[i] = !column.is_missing(i) && wanted[codes[i]];
    return keep;
  }
  // Other columns: group once, mark the groups whose key is one of the values.
  Table one;
  one.set_column("v", column);
  const Grouping grouping = group_rows(one, {"v"});
  const Column& keys = grouping.keys.column(0);
  std::vector<uint8_t> wanted(grouping.group_count(), 0);
  for (const Cell& value : values) {
    const CellView target = view_of(value);
    // Binary search for the first key not below the target, which depends on the keys being in
    // ascending order. With keys 10, 20, 30 and target 25 it stops at index 2; the key there is
    // 30, so the equality test below leaves that group unmarked.
    size_t lo = 0, hi = keys.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (compare_views(view_cell(keys, mid), target) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < keys.size() && views_equal(view_cell(keys, lo), target)) wanted[lo] = 1;
  }
  for (size_t i = 0; i < keep.size(); ++i) {
    // Rows with a missing value belong to no group, and kNoGroup must be ruled out before it is
    // used as an index.
    const uint32_t group = grouping.group_of_row[i];
    keep[i] = group != kNoGroup && wanted[group];
  }
  return keep;
}

StatisticsTables regroup_statistics(const Table& working, const DashboardRoles& roles,
                                    DashboardCache* cache) {
  const std::vector<std::string> read = statistics_columns(roles);
  if (cache)
    if (const StatisticsTables* known = cache->stats.find(working, read)) return *known;
  StatisticsTables stats;
  const auto regroup = [&](const std::string& role) {
    // An unset role gives an empty table, and the chart pages then leave out the page that would
    // need it.
    if (role.empty()) return Table{};
    return group_by(
        working, {role},
        {{analysis::column_name::kSales, Aggregate::Sum, analysis::column_name::kTotalSales},
         {analysis::column_name::kSales, Aggregate::Mean, analysis::column_name::kMeanSales},
         {analysis::column_name::kSales, Aggregate::Count,
          analysis::column_name::kTransactionCount}});
  };
  if (working.has_column(analysis::column_name::kSales)) {
    // The total is summed from the rows and not from a grouping, so it does not depend on which
    // roles are set.
    const Column& sales = working.column(analysis::column_name::kSales);
    for (size_t i = 0; i < sales.size(); ++i)
      if (!sales.is_missing(i)) stats.total_sales += sales.number_at(i);
  }
  stats.has_profit = working.has_column(analysis::column_name::kProfit);
  // The three groupings read the table only: one per core.
  const std::string* roles_in_order[] = {&roles.lbl_col, &roles.cat_col, &roles.cat2_col};
  // Both arrays must keep the same order, since one index pairs a role with its table. Each task
  // writes only its own table, so the tasks need no lock.
  Table* tables_in_order[] = {&stats.prod_stats, &stats.cat_stats, &stats.cat2_stats};
  for_each_index(3, [&](size_t i) { *tables_in_order[i] = regroup(*roles_in_order[i]); });
  if (cache) cache->stats.store(cache->whole_rows, working, read, stats);
  return stats;
}

namespace {

void and_into(std::vector<uint8_t>& keep, const std::vector<uint8_t>& also) {
  // The masks hold only 0 and 1, so a bitwise AND keeps a row just when both do. `also` must be at
  // least as long as `keep`.
  for (size_t i = 0; i < keep.size(); ++i) keep[i] &= also[i];
}

// The snapshot's copy with its date column as date-times; a date-time column stays shared
// with the snapshot instead of being copied.
Table converted_copy(const Table& snapshot, const DashboardRoles& roles, DashboardCache* cache) {
  const std::vector<std::string> read = all_columns(snapshot, roles.date_col);
  if (cache)
    if (const Table* known = cache->converted.find(snapshot, read)) return *known;
  // The copy shares its columns with the snapshot, and set_column replaces the date column in the
  // copy alone.
  Table working = snapshot;
  if (!roles.date_col.empty() && working.column(roles.date_col).type() != ColumnType::DateTime)
    working.set_column(roles.date_col, to_datetime(working.column(roles.date_col)));
  // The key is made from the snapshot, not from the converted table, because the next look-up
  // passes the snapshot again. A key holding the converted column would not match it.
  if (cache) cache->converted.store(cache->whole_rows, snapshot, read, working);
  return working;
}

void apply_filters(Table& working, const DashboardRoles& roles, const FilterSelection& s) {
  std::vector<uint8_t> keep(working.row_count(), 1);
  // Stays false when no filter applies. The table is then not rebuilt and keeps its column
  // objects, which lets regroup_statistics find the remembered result.
  bool narrowed = false;
  if (!roles.date_col.empty()) {
    const Column& dates = working.column(roles.date_col);
    // Relies on converted_copy having run first: the column must already hold date-times. Both
    // bounds are inclusive.
    const std::vector<int64_t>& micros = dates.int64_values();
    // Rows without a date fail every comparison.
    if (const auto from = read_period_bound(s.date_from)) {
      for (size_t i = 0; i < keep.size(); ++i)
        keep[i] &= !dates.is_missing(i) && micros[i] >= from->micros;
      narrowed = true;
    }
    if (const auto to = read_period_bound(s.date_to)) {
      for (size_t i = 0; i < keep.size(); ++i)
        keep[i] &= !dates.is_missing(i) && micros[i] <= to->micros;
      narrowed = true;
    }
  }
  // Values within one list are alternatives, while the lists and the period narrow each other.
  // Categories A and B with product P keep the rows of P that are in A or B.
  const auto by_list = [&](const std::string& role, const std::vector<Cell>& values) {
    if (role.empty() || values.empty()) return;
    and_into(keep, rows_matching_any(working.column(role), values));
    narrowed = true;
  };
  by_list(roles.cat_col, s.categories);
  by_list(roles.cat2_col, s.categories2);
  if (!roles.lbl_col.empty() && s.product) by_list(roles.lbl_col, {*s.product});
  if (narrowed) working = working.filter_rows(keep);
}

}  // namespace

FilteredWorkingTable filter_working_table(const Table& snapshot, const DashboardRoles& roles,
                                          const FilterSelection& selection, DashboardCache* cache) {
  FilteredWorkingTable out;
  // Set first so that a failed conversion still leaves a table to show. After a failure in a later
  // step `working` holds what the last finished step produced, `stats` keeps its defaults, and
  // failure_line says what went wrong.
  out.working = snapshot;
  try {
    out.working = converted_copy(snapshot, roles, cache);
    apply_filters(out.working, roles, selection);
    out.stats = regroup_statistics(out.working, roles, cache);
  } catch (const std::exception& e) {
    out.failure_line = std::string("Ошибка при фильтрации: ") + e.what();
  }
  return out;
}

}  // namespace trelmor::dashboard
