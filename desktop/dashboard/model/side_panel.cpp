/*
 * Builds the side panel: revenue and profit cards for the last twelve months against the twelve
 * before, a monthly revenue chart, and rankings of products and categories. The windows hang on
 * the latest date in the working table, not on today, so a filter that removes late rows moves
 * them back. side_panel_model splits the rows into the two windows once, and the cards, chart and
 * rankings all work from those row lists. Two entry points wrap it: build_side_panel skips the
 * work when the key is unchanged, while refresh_side_panel hands back a model each time, from the
 * cache if it can.
 */
#include "desktop/dashboard/model/side_panel.h"

#include "desktop/analysis/column_names.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

#include "common/parallel/worker_pool.h"
#include "common/table/aggregation.h"
#include "common/table/cell_view.h"
#include "common/table/coercion.h"
#include "common/table/time_bins.h"
#include "common/text/number_text.h"
#include "desktop/dashboard/model/calendar_months.h"
#include "desktop/dashboard/model/dashboard_cache.h"
#include "desktop/dashboard/model/value_texts.h"

namespace trelmor::dashboard {

namespace {

constexpr const char* kSales = analysis::column_name::kSales;
constexpr const char* kProfit = analysis::column_name::kProfit;
constexpr size_t kTopBottom = 5;

double change_percent(double now, double before) {
  // 120 after 100 gives 20. A zero base gives 0 instead of a division by zero.
  return before == 0 ? 0.0 : (now - before) / before * 100;
}

// A column read from the user's table may hold texts among its numbers ("abc" in a profit
// column): they count as missing, like empty cells, and numbers written as text count.
std::optional<Column> numbers_of(const Column& column) {
  if (column.type() == ColumnType::Text || column.type() == ColumnType::Mixed)
    return to_numeric(column);
  // Nothing returned means the column can be read as it stands, which spares a copy.
  return std::nullopt;
}

// `rows` holds row numbers of the whole column. Missing values add nothing, and an empty list
// gives 0.
double sum_over(const Column& values, const std::vector<uint32_t>& rows) {
  double sum = 0;
  for (uint32_t row : rows)
    if (!values.is_missing(row)) sum += values.number_at(row);
  return sum;
}

Figure monthly_revenue_chart(const Column& dates, const Column& sales,
                             const std::vector<uint32_t>& window) {
  Figure figure{5.2, 2.2, {PlotArea{}}};
  // Dates and sales are taken with the same row list, so position i in both is the same row.
  const Column window_dates = dates.take(window);
  const CalendarBins bins = month_bins(window_dates, MonthLabel::FirstDay);
  if (bins.bin_count() == 0) return figure;
  const Column sums = aggregate_bins(bins, sales.take(window), Aggregate::Sum);

  Series line;
  line.kind = SeriesKind::Line;
  line.colour = DASH_ORANGE;
  line.line_width = 2;
  line.circle_markers = true;
  line.fill_opacity = 0.15;
  line.value_font_size = 7;
  line.value_bold = true;
  // The first bin's sum replaces this start value; the early return above keeps the infinity out
  // of the axis range when there are no bins.
  double largest = -INFINITY;
  for (size_t i = 0; i < bins.bin_count(); ++i) {
    line.dates.push_back(bins.labels[i]);
    line.values.push_back(sums.number_at(i));
    largest = std::max(largest, sums.number_at(i));
  }
  // The first month is usually covered only in part: with more than one month it lies
  // outside the visible range and carries no label.
  const bool cut_first = bins.bin_count() > 1;
  // The hidden month gets an empty text instead of being skipped, because the texts must match the
  // values by index.
  for (size_t i = 0; i < bins.bin_count(); ++i)
    line.value_texts.push_back(cut_first && i == 0 ? "" : format_thousands_blanks(line.values[i]));
  // Both this lift and the axis top scale with the largest month: for 200 the lift is 30 and the
  // axis ends at 260, which leaves headroom for the label.
  line.value_label_lift = 0.15 * largest;

  PlotArea& area = figure.areas.front();
  area.title = "Выручка по месяцам";
  area.thousands_separator = ' ';
  area.title_font_size = 9;
  area.title_pad = 10;
  area.x.dates = true;
  // Label 1 exists because cut_first requires at least two bins. A window that opens on 15 March
  // shows its axis from April.
  if (cut_first) area.x.date_min = bins.labels[1];
  area.x.date_max = bins.labels.back();
  area.y.min = 0;
  area.y.max = 1.3 * largest;
  for (Axis* axis : {&area.x, &area.y}) {
    axis->grid = true;
    axis->grid_dashed = true;
    axis->grid_opacity = 0.6;
    axis->tick_font_size = 7;
  }
  area.series.push_back(std::move(line));
  return figure;
}

// Per-value sums of "Продажи" over the window rows, in ascending order of the sums.
void sums_by(const Column& keys, const Column& sales, const std::vector<uint32_t>& window,
             std::vector<std::string>& names, std::vector<double>& sums) {
  // Fixed column names keep the grouping independent of the role's name, so even a role that
  // points at the sales column causes no clash.
  Table rows;
  rows.set_column("k", keys.take(window));
  rows.set_column("v", sales.take(window));
  const Table grouped = group_by(rows, {"k"}, {{"v", Aggregate::Sum, "s"}});
  const Column& key = grouped.column(0);
  const Column& sum = grouped.column(1);
  std::vector<size_t> order(grouped.row_count());
  std::iota(order.begin(), order.end(), 0);
  // Equal sums keep their grouped order: groups A=5, B=3, C=5 come out as B, A, C.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sum.number_at(a) < sum.number_at(b); });
  for (size_t i : order) {
    // The two lists grow together; top_bottom_chart pairs them by index.
    names.push_back(value_text(key, i));
    sums.push_back(sum.number_at(i));
  }
}

SidePanelHalf top_bottom_half(const Table& working, const std::string& role, const Column& sales,
                              const std::vector<uint32_t>& window, const std::string& title,
                              const std::string& placeholder) {
  SidePanelHalf half;
  // Checked before the column lookup below, since an empty role names no column.
  if (role.empty()) {
    half.placeholder = placeholder;
    return half;
  }
  std::vector<std::string> names;
  std::vector<double> sums;
  sums_by(working.column(role), sales, window, names, sums);
  half.chart = top_bottom_chart(names, sums, title);
  return half;
}

// An unchosen role outranks missing data: it shows the same placeholder as in a filled panel.
SidePanelHalf no_data_half(const std::string& role, const std::string& placeholder) {
  return SidePanelHalf{std::nullopt, role.empty() ? placeholder : std::string(kNoData)};
}

// The panel without a dated row: each part says there is no data.
SidePanelModel no_data_model(const Table& working, const DashboardRoles& roles) {
  SidePanelModel model;
  const auto card = [](std::string title) {
    // The same flags as kpi_card sets on a card with nothing to compare.
    return KpiCard{std::move(title), std::string(kNoData), std::nullopt, true, false};
  };
  model.cards.push_back(card("Выручка (12 мес)"));
  if (working.has_column(kProfit)) {
    model.figures.has_profit = true;
    model.cards.push_back(card("Прибыль (12 мес)"));
  }
  // NaN marks a change that could not be worked out, as side_panel_model does, so it cannot be
  // taken for a real 0%.
  model.figures.revenue_change = model.figures.profit_change = NAN;
  PlotArea notice;
  notice.x.visible = notice.y.visible = false;
  // Tells a table the filters emptied from one that has rows but no readable date among them.
  notice.centre_text = working.row_count() == 0 ? kNoRowsLeft : kNoDatedRows;
  model.monthly_revenue = Figure{5.2, 2.2, {std::move(notice)}};
  model.products = no_data_half(roles.lbl_col, "Продукты не выбраны");
  model.categories = no_data_half(roles.cat_col, "Категории не выбраны");
  return model;
}

}  // namespace

// Two missing dates count as equal, and so do two NaN totals: NaN never equals itself, so without
// that test such a key would differ from its own copy and build_side_panel would rebuild every
// time.
bool SidePanelKey::operator==(const SidePanelKey& o) const {
  const bool same_date = (is_missing_cell(latest_date) && is_missing_cell(o.latest_date)) ||
                         compare_cells(latest_date, o.latest_date) == 0;
  return rows == o.rows && same_date &&
         (total_sales == o.total_sales || (std::isnan(total_sales) && std::isnan(o.total_sales)));
}

SidePanelKey side_panel_key(const Table& working, const std::string& date_col) {
  SidePanelKey key;
  key.rows = working.row_count();
  const Column& dates = working.column(date_col);
  // Holds a row index, not a date, and stays empty when every date is missing; the key's date then
  // keeps its default.
  std::optional<size_t> latest;
  if (dates.type() == ColumnType::DateTime) {
    const std::vector<int64_t>& micros = dates.int64_values();
    for (size_t i = 0; i < dates.size(); ++i)
      if (!dates.is_missing(i) && (!latest || micros[i] > micros[*latest])) latest = i;
  } else {
    // An unconverted column is compared by its raw cells, so "latest" means the greatest cell
    // here. That is enough for telling keys apart; the twelve-month windows use converted dates.
    for (size_t i = 0; i < dates.size(); ++i) {
      if (dates.is_missing(i)) continue;
      if (!latest || compare_views(view_cell(dates, i), view_cell(dates, *latest)) > 0) latest = i;
    }
  }
  if (latest) key.latest_date = dates.cell(*latest);
  const Column& sales = working.column(kSales);
  for (size_t i = 0; i < sales.size(); ++i)
    if (!sales.is_missing(i)) key.total_sales += sales.number_at(i);
  return key;
}

KpiCard kpi_card(std::string title, double amount, std::optional<double> change) {
  if (!change)
    return KpiCard{std::move(title), format_thousands_blanks(amount),
                   std::string(kNothingToCompare), true, false};
  // A change of exactly 0 falls on the same side as a rise.
  return KpiCard{std::move(title), format_thousands_blanks(amount), format_signed_percent(*change),
                 *change >= 0};
}

Figure top_bottom_chart(const std::vector<std::string>& names, const std::vector<double>& sums,
                        const std::string& title) {
  // The title decides the width: "Top / Bottom 5 продуктов" gives 3.5, the categories title 3.0.
  // Rewording a title can therefore resize its chart.
  const bool products = title.find("продукт") != std::string::npos ||
                        title.find("Продукт") != std::string::npos ||
                        title.find("ПРОДУКТ") != std::string::npos;
  Figure figure{products ? 3.5 : 3.0, 1.8, {PlotArea{}}};
  // Indices are sorted rather than the names and sums, which keeps each pair together and the
  // inputs untouched.
  std::vector<size_t> top(names.size()), bottom(names.size());
  std::iota(top.begin(), top.end(), 0);
  std::iota(bottom.begin(), bottom.end(), 0);
  std::stable_sort(top.begin(), top.end(), [&](size_t a, size_t b) { return sums[a] > sums[b]; });
  std::stable_sort(bottom.begin(), bottom.end(),
                   [&](size_t a, size_t b) { return sums[a] < sums[b]; });
  // With fewer than ten names the two groups overlap: sums 10, 30, 20 give the bars 30, 20, 10 and
  // then 10, 20, 30.
  top.resize(std::min(top.size(), kTopBottom));
  bottom.resize(std::min(bottom.size(), kTopBottom));

  Series bars;
  bars.kind = SeriesKind::HorizontalBars;
  bars.value_font_size = 6;
  bars.value_bold = true;
  // Appends to all four lists at once, because labels, values, colours and texts are matched by
  // index.
  const auto add = [&](const std::vector<size_t>& group, std::string_view colour) {
    for (size_t i : group) {
      bars.labels.push_back(names[i]);
      bars.values.push_back(sums[i]);
      bars.item_colours.emplace_back(colour);
      bars.value_texts.push_back(format_thousands_blanks(sums[i]));
    }
  };
  add(top, DASH_ORANGE);
  add(bottom, kBottomGrey);

  PlotArea& area = figure.areas.front();
  area.title = title;
  area.thousands_separator = ' ';
  area.title_font_size = 8;
  area.title_pad = 8;
  // Inverted so that the first bar added, the largest sum, stands at the top.
  area.y.inverted = true;
  area.x.tick_font_size = area.y.tick_font_size = 6;
  area.x.grid = true;
  area.x.grid_opacity = 0.3;
  area.series.push_back(std::move(bars));
  return figure;
}

SidePanelModel side_panel_model(const Table& working, const DashboardRoles& roles) {
  SidePanelModel model;
  // Converted only when the column is not date-times already: no copy of the usual case.
  const Column& date_column = working.column(roles.date_col);
  // Declared outside the test because `dates` and `micros` below may refer into it until the
  // function ends.
  std::optional<Column> converted;
  if (date_column.type() != ColumnType::DateTime) converted = to_datetime(date_column);
  const Column& dates = converted ? *converted : date_column;
  const Column& sales = working.column(kSales);
  const std::vector<int64_t>& micros = dates.int64_values();

  TwelveMonthFigures& f = model.figures;
  for (size_t i = 0; i < dates.size(); ++i)
    if (!dates.is_missing(i) && (!f.last_date || micros[i] > f.last_date->micros))
      f.last_date = DateTime{micros[i]};
  std::vector<uint32_t> current, previous;
  if (f.last_date) {
    // For a latest date of 15 March 2024 the current window starts on 15 March 2023 and the
    // previous one on 15 March 2022. Each start belongs to its own window, so a row on the
    // boundary counts once, in the current one.
    f.current_start = months_before(*f.last_date, 12);
    f.previous_start = months_before(*f.last_date, 24);
    for (size_t i = 0; i < dates.size(); ++i) {
      if (dates.is_missing(i)) continue;
      if (micros[i] >= f.current_start->micros)
        current.push_back(static_cast<uint32_t>(i));
      else if (micros[i] >= f.previous_start->micros)
        previous.push_back(static_cast<uint32_t>(i));
    }
  }
  // The half-filled model is dropped here and a fresh one returned. Past this point `current`
  // holds at least the row with the latest date.
  if (!f.last_date) return no_data_model(working, roles);
  // A change against twelve months without a single row would read as "+0.0%".
  const bool compared = !previous.empty();
  const auto change = [compared](double now, double before) {
    return compared ? std::optional<double>(change_percent(now, before)) : std::nullopt;
  };
  f.revenue_now = sum_over(sales, current);
  f.revenue_before = sum_over(sales, previous);
  // The figures store NaN where the card receives no value at all; both mean there were no earlier
  // rows.
  f.revenue_change = change(f.revenue_now, f.revenue_before).value_or(NAN);
  model.cards.push_back(
      kpi_card("Выручка (12 мес)", f.revenue_now, change(f.revenue_now, f.revenue_before)));
  if (working.has_column(kProfit)) {
    // Keeps the converted column alive for the reference on the next line.
    const std::optional<Column> profit_numbers = numbers_of(working.column(kProfit));
    const Column& profit = profit_numbers ? *profit_numbers : working.column(kProfit);
    f.has_profit = true;
    f.profit_now = sum_over(profit, current);
    f.profit_before = sum_over(profit, previous);
    f.profit_change = change(f.profit_now, f.profit_before).value_or(NAN);
    model.cards.push_back(
        kpi_card("Прибыль (12 мес)", f.profit_now, change(f.profit_now, f.profit_before)));
  }
  // The chart and the two rankings read the same rows only: one per core.
  for_each_index(3, [&](size_t part) {
    // Each part writes its own member of the model and only reads the shared tables and rows, so
    // the parts need no lock. A new part must keep to that and raise the count passed above.
    if (part == 0) model.monthly_revenue = monthly_revenue_chart(dates, sales, current);
    if (part == 1)
      model.products = top_bottom_half(working, roles.lbl_col, sales, current,
                                       "Top / Bottom 5 продуктов", "Продукты не выбраны");
    if (part == 2)
      model.categories = top_bottom_half(working, roles.cat_col, sales, current,
                                         "Top / Bottom 5 категорий", "Категории не выбраны");
  });
  return model;
}

// An empty result has two meanings: there is nothing to build from, or the key matches the last
// one and the panel already shown still holds. `last_key` changes only when a build follows.
std::optional<SidePanelModel> build_side_panel(const Table* working, const DashboardRoles& roles,
                                               std::optional<SidePanelKey>& last_key) {
  if (working == nullptr || roles.date_col.empty()) return std::nullopt;
  SidePanelKey key = side_panel_key(*working, roles.date_col);
  if (last_key && *last_key == key) return std::nullopt;
  last_key = std::move(key);
  return side_panel_model(*working, roles);
}

// Unlike build_side_panel it never compares with the caller's key, so an unchanged table still
// gets its model. The key is set on both the cached and the computed path, which lets a later
// build_side_panel call recognise the table. `cache` may be null; everything is then computed
// anew.
std::optional<SidePanelModel> refresh_side_panel(const Table* working, const DashboardRoles& roles,
                                                 std::optional<SidePanelKey>& last_key,
                                                 DashboardCache* cache) {
  if (working == nullptr || roles.date_col.empty()) return std::nullopt;
  const std::vector<std::string> read = side_panel_columns(roles);
  if (cache)
    if (const DashboardCache::Side* known = cache->side.find(*working, read)) {
      // The stored key belongs to the stored model, so a hit spares the scan for the key as well.
      last_key = known->panel_key;
      return known->model;
    }
  last_key = side_panel_key(*working, roles.date_col);
  SidePanelModel model = side_panel_model(*working, roles);
  // Stored only once the model is complete: if building it throws, no entry is left behind. The
  // cache gets a copy, as the model itself is returned below.
  if (cache) cache->side.store(cache->whole_rows, *working, read, {*last_key, model});
  return model;
}

}  // namespace trelmor::dashboard
