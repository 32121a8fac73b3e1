/*
 * Turns grouped sales statistics into chart pages held as plain data: a page title, a figure size
 * and plot areas with their series. build_chart_pages puts the overview first and adds the pages
 * whose role is set and whose data is there; the dynamics page is built from the working rows and
 * may come from the cache. The bar pages share one path: largest_first picks row numbers, bars
 * turns those rows into labels and values, and a plot area wraps the series. The pie and the
 * treemap look colours up by category label in the same CategoryColours, so a category looks alike
 * in both.
 */
#include "desktop/dashboard/model/chart_pages.h"

#include "desktop/analysis/column_names.h"

#include <cmath>
#include <exception>

#include "common/table/ranking.h"
#include "common/text/number_text.h"
#include "desktop/dashboard/model/category_colours.h"
#include "desktop/dashboard/model/dashboard_cache.h"
#include "desktop/dashboard/model/treemap_layout.h"
#include "desktop/dashboard/model/value_texts.h"

namespace trelmor::dashboard {

namespace {

constexpr const char* kTotal = analysis::column_name::kTotalSales;
constexpr size_t kSecondCategoryBars = 15;
constexpr size_t kProductBars = 10;

// An area without series or axes: the text alone fills it, standing in for a chart that cannot be
// drawn.
PlotArea text_area(std::string text) {
  PlotArea area;
  area.x.visible = false;
  area.y.visible = false;
  area.centre_text = std::move(text);
  return area;
}

// Each row ends up either as a wedge or in left_out. With totals 300, 100 and -50 the third row is
// left out, the sum is 400 and the shares are 75 and 25 percent. A zero total keeps its wedge as
// long as some other total is positive.
Series pie_of_categories(const Table& cat_stats, const std::string& cat_col,
                         const CategoryColours& colours) {
  const Column& keys = cat_stats.column(cat_col);
  const Column& totals = cat_stats.column(kTotal);
  Series pie;
  pie.kind = SeriesKind::Pie;
  pie.start_angle = 90;
  double sum = 0;
  for (size_t row = 0; row < cat_stats.row_count(); ++row) {
    // NaN fails every comparison, so the negated test below catches it together with the
    // negatives. Infinity passes that test and needs isfinite, or it would make the sum infinite.
    const double v = totals.number_at(row);
    // A wedge cannot have a negative (or unknown) size.
    if (!(v >= 0) || !std::isfinite(v)) {
      pie.left_out.push_back(value_text(keys, row));
      continue;
    }
    pie.labels.push_back(value_text(keys, row));
    pie.values.push_back(v);
    sum += v;
  }
  if (!(sum > 0)) {
    // Nothing to share out: no wedges rather than shares of zero.
    for (std::string& label : pie.labels) pie.left_out.push_back(std::move(label));
    pie.labels.clear();
    pie.values.clear();
    return pie;
  }
  // Shares need the finished sum, hence a second pass. The texts and colours are added in the
  // order of labels and values, so one index fits all four lists.
  for (size_t i = 0; i < pie.values.size(); ++i) {
    pie.value_texts.push_back(share_text(pie.values[i] / sum * 100));
    pie.item_colours.push_back(colours.of(pie.labels[i]));
  }
  return pie;
}

// Only positive totals get a rectangle, since a zero has no area to draw; the pie, in contrast,
// keeps zeros. The skipped rows are not listed anywhere in the series.
PlotArea treemap_area(const Table& cat_stats, const std::string& cat_col,
                      const CategoryColours& colours) {
  const Column& keys = cat_stats.column(cat_col);
  const Column& totals = cat_stats.column(kTotal);
  Series map;
  map.kind = SeriesKind::Treemap;
  for (size_t row = 0; row < cat_stats.row_count(); ++row) {
    const double v = totals.number_at(row);
    if (!(v > 0)) continue;
    map.labels.push_back(value_text(keys, row));
    map.values.push_back(v);
  }
  PlotArea area;
  if (map.values.empty()) return area;  // an empty plot area
  // Only the layout is guarded. When it throws, this area becomes a notice and the overview page
  // keeps its pie.
  try {
    map.rects = squarify(map.values, TreemapRect{0, 0, 100, 100});
  } catch (const std::exception&) {
    PlotArea failed = text_area("Ошибка построения Treemap");
    return failed;
  }
  for (const std::string& label : map.labels) map.item_colours.push_back(colours.of(label));
  map.opacity = 0.8;
  // The text drawn in a rectangle is the category name, not an amount. The spoken entry text
  // relies on this and adds the amount from values.
  map.value_texts = map.labels;
  map.value_font_size = 9;
  area.title = "Treemap категорий";
  area.x.visible = false;
  area.y.visible = false;
  // The axes span the same 0 to 100 square that the layout filled, so the rectangles are already
  // in axis units.
  area.x.min = area.y.min = 0;
  area.x.max = area.y.max = 100;
  area.series.push_back(std::move(map));
  return area;
}

// Bars of the rows in the given order, labelled above (or beside) with comma thousands.
Series bars(const Table& stats, const std::string& key_col, std::span<const uint32_t> rows,
            SeriesKind kind, std::string_view colour, int label_font_size) {
  // The span holds row numbers of `stats`, and its order becomes the order of the bars. Labels,
  // values and texts grow together, one of each per row.
  const Column& keys = stats.column(key_col);
  const Column& totals = stats.column(kTotal);
  Series s;
  s.kind = kind;
  s.colour = colour;
  s.value_font_size = label_font_size;
  for (uint32_t row : rows) {
    const double v = totals.number_at(row);
    s.labels.push_back(value_text(keys, row));
    s.values.push_back(v);
    s.value_texts.push_back(format_thousands_commas(v, 0));
  }
  return s;
}

// Sorts row numbers by total, descending, and only then cuts, so the rows kept are the largest
// ones. A limit equal to the row count cuts nothing, which is how the categories and products
// pages get the whole order.
std::vector<uint32_t> largest_first(const Table& stats, size_t limit) {
  std::vector<uint32_t> order = sorted_row_order(stats, {{kTotal, false}});
  if (order.size() > limit) order.resize(limit);
  return order;
}

std::optional<ChartPage> cached_dynamics_page(const Table& working, const std::string& date_col,
                                              DashboardCache* cache) {
  if (cache == nullptr) return dynamics_page(working, date_col);
  const std::vector<std::string> read = dynamics_columns(date_col);
  // A null pointer means that nothing is remembered for these columns. A remembered std::nullopt,
  // meaning that there is no page to show, is a hit too and is not worked out again.
  if (const std::optional<ChartPage>* known = cache->dynamics.find(working, read)) return *known;
  std::optional<ChartPage> page = dynamics_page(working, date_col);
  // Reached only when dynamics_page returned: an exception skips the store, so a failure is not
  // remembered and the next call tries again.
  cache->dynamics.store(cache->whole_rows, working, read, page);
  return page;
}

PlotArea vertical_bar_area(Series s, std::string title) {
  PlotArea area;
  area.title = std::move(title);
  area.x.label_rotation = 45;
  area.y.grid = true;
  area.series.push_back(std::move(s));
  return area;
}

// Without the run's order, the order of the statistics' own rows.
CategoryColours colours_of_rows(const Table& cat_stats, const std::string& cat_col) {
  std::vector<std::string> order;
  const Column& keys = cat_stats.column(cat_col);
  for (size_t row = 0; row < cat_stats.row_count(); ++row) order.push_back(value_text(keys, row));
  return CategoryColours(order);
}

}  // namespace

ChartPage overview_page(const StatisticsTables& stats, const DashboardRoles& roles,
                        const Facilities& facilities, const CategoryColours* colours) {
  ChartPage page{"Обзор", Figure{12, 6, {}}};
  const bool have_categories = !roles.cat_col.empty() && !is_empty_table(stats.cat_stats);
  // Declared outside the block below because `colours` may point to it until both areas are built.
  CategoryColours own;
  if (have_categories && (colours == nullptr || colours->empty())) {
    own = colours_of_rows(stats.cat_stats, roles.cat_col);
    colours = &own;
  }
  // The figure gets two areas in either case, pie on the left and treemap on the right, with a
  // text in place of whichever cannot be drawn.
  if (have_categories) {
    PlotArea left;
    left.title = "Доли категорий в выручке";
    left.x.visible = left.y.visible = false;
    left.series.push_back(pie_of_categories(stats.cat_stats, roles.cat_col, *colours));
    page.figure.areas.push_back(std::move(left));
  } else {
    page.figure.areas.push_back(text_area("Категории не выбраны"));
  }
  if (have_categories && facilities.treemap_layout)
    page.figure.areas.push_back(treemap_area(stats.cat_stats, roles.cat_col, *colours));
  else
    page.figure.areas.push_back(text_area("Treemap недоступен"));
  return page;
}

ChartPage categories_page(const Table& cat_stats, const std::string& cat_col) {
  const std::vector<uint32_t> order = largest_first(cat_stats, cat_stats.row_count());
  Series s = bars(cat_stats, cat_col, order, SeriesKind::VerticalBars, kDefaultSeriesColour, 9);
  return {
      "Категории",
      Figure{10, 6, {vertical_bar_area(std::move(s), "Продажи по категориям (после фильтрации)")}}};
}

ChartPage second_category_page(const Table& cat2_stats, const std::string& cat2_col) {
  const std::vector<uint32_t> order = largest_first(cat2_stats, kSecondCategoryBars);
  Series s = bars(cat2_stats, cat2_col, order, SeriesKind::VerticalBars, kSecondCategoryBlue, 8);
  return {"Анализ: " + cat2_col,
          Figure{10, 6, {vertical_bar_area(std::move(s), "Продажи по: " + cat2_col)}}};
}

ChartPage products_page(const Table& prod_stats, const std::string& lbl_col) {
  // As n_largest: missing totals never taken, among equal totals the earlier row first.
  std::vector<uint32_t> rows = largest_first(prod_stats, prod_stats.row_count());
  const Column& totals = prod_stats.column(kTotal);
  // Missing totals go before the cut to ten; cutting first could let one take a bar's place.
  // Twelve rows with three totals missing give nine bars.
  std::erase_if(rows, [&](uint32_t row) { return totals.is_missing(row); });
  if (rows.size() > kProductBars) rows.resize(kProductBars);
  Series s = bars(prod_stats, lbl_col, rows, SeriesKind::HorizontalBars, kDefaultSeriesColour, 9);
  PlotArea area;
  area.title = "Топ-10 продуктов по продажам";
  // The rows run from the largest total down, and the inverted axis puts the first of them at the
  // top.
  area.y.inverted = true;
  area.x.grid = true;
  area.series.push_back(std::move(s));
  return {"Продукты", Figure{12, 6, {std::move(area)}}};
}

DashboardPages build_chart_pages(const StatisticsTables& stats, const DashboardRoles& roles,
                                 const Table* working, const Facilities& facilities,
                                 DashboardCache* cache, const CategoryColours* colours) {
  DashboardPages out;
  out.pages.push_back(overview_page(stats, roles, facilities, colours));
  if (!roles.cat_col.empty() && !is_empty_table(stats.cat_stats))
    out.pages.push_back(categories_page(stats.cat_stats, roles.cat_col));
  if (!roles.cat2_col.empty() && !is_empty_table(stats.cat2_stats))
    out.pages.push_back(second_category_page(stats.cat2_stats, roles.cat2_col));
  if (!roles.lbl_col.empty() && !is_empty_table(stats.prod_stats))
    out.pages.push_back(products_page(stats.prod_stats, roles.lbl_col));
  // Unlike the other pages, this one groups the working rows themselves, so it needs the table and
  // its sales column rather than a statistics table.
  if (!roles.date_col.empty() && working != nullptr &&
      working->has_column(analysis::column_name::kSales)) {
    // The earlier pages are already in `out`, so a failure here costs the dynamics page alone and
    // leaves a line for the output.
    try {
      if (auto page = cached_dynamics_page(*working, roles.date_col, cache))
        out.pages.push_back(std::move(*page));
    } catch (const std::exception& e) {
      out.output_lines.push_back(std::string("Ошибка при построении динамики: ") + e.what());
    }
  }
  return out;
}

DashboardPages no_matching_rows_pages() {
  DashboardPages out;
  out.pages.push_back({"Обзор", Figure{12, 6, {text_area(std::string(kNoMatchingRows))}}});
  return out;
}

}  // namespace trelmor::dashboard
