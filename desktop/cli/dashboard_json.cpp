/*
 * Turns a dashboard document into JSON and the JSON into text. dashboard_json builds the tree from
 * the top: roles, filter panel, applied filters, totals, then the chart pages and the side panel,
 * whose charts both go through figure_json down to areas, axes and series. Absent values mostly
 * become null, so a reader still finds the key. Keys keep the order in which they are first set,
 * so moving an assignment changes the output. dashboard_json_text then lays the tree out with
 * write_text, nested parts on lines of their own and flat lists on one.
 */
#include "desktop/cli/dashboard_json.h"

#include <algorithm>
#include <cmath>

#include "desktop/cli/result_json.h"
#include "desktop/dashboard/model/value_texts.h"

namespace trelmor::cli {

namespace {

using nlohmann::ordered_json;
using namespace trelmor::dashboard;

// JSON has no NaN or infinity. NaN becomes null and the infinities become the strings "inf" and
// "-inf", so they can still be told apart, where the library would write null for all three.
ordered_json number(double v) {
  if (std::isnan(v)) return nullptr;
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

ordered_json date(DateTime t) { return format_iso_seconds(t); }

template <typename T>
ordered_json optional_json(const std::optional<T>& v) {
  // An absent value and a NaN one both come out as null.
  if (!v) return nullptr;
  if constexpr (std::is_same_v<T, DateTime>)
    return date(*v);
  else
    return number(*v);
}

ordered_json text_or_null(const std::string& s) {
  return s.empty() ? ordered_json(nullptr) : ordered_json(s);
}

// The switch has no default, so a compiler that warns about unhandled enum values points out a new
// kind; "?" is what such a kind would give.
const char* kind_name(SeriesKind kind) {
  switch (kind) {
    case SeriesKind::Pie: return "pie";
    case SeriesKind::VerticalBars: return "vertical_bars";
    case SeriesKind::HorizontalBars: return "horizontal_bars";
    case SeriesKind::Line: return "line";
    case SeriesKind::Treemap: return "treemap";
  }
  return "?";
}

ordered_json axis_json(const Axis& a) {
  ordered_json j;
  j["visible"] = a.visible;
  j["inverted"] = a.inverted;
  j["dates"] = a.dates;
  j["label_rotation"] = a.label_rotation;
  j["tick_font_size"] = a.tick_font_size;
  // The dates flag picks the pair of limits; the other pair is not written even when it is set.
  j["min"] = a.dates ? optional_json(a.date_min) : optional_json(a.min);
  j["max"] = a.dates ? optional_json(a.date_max) : optional_json(a.max);
  j["grid"] = a.grid;
  j["grid_dashed"] = a.grid_dashed;
  j["grid_opacity"] = a.grid_opacity;
  return j;
}

ordered_json series_json(const Series& s) {
  ordered_json j;
  j["kind"] = kind_name(s.kind);
  j["legend"] = text_or_null(s.legend);
  j["colour"] = text_or_null(s.colour);
  j["item_colours"] = s.item_colours;
  j["opacity"] = s.opacity;
  // Line series are written with dates, the other kinds with labels, so a series has one of the
  // two keys and not both.
  if (s.kind == SeriesKind::Line) {
    j["line_width"] = s.line_width;
    j["dashed"] = s.dashed;
    j["circle_markers"] = s.circle_markers;
    j["fill_opacity"] = s.fill_opacity;
    ordered_json dates = ordered_json::array();
    for (DateTime t : s.dates) dates.push_back(date(t));
    j["dates"] = std::move(dates);
  } else {
    j["labels"] = s.labels;
  }
  if (s.kind == SeriesKind::Pie) j["start_angle"] = s.start_angle;
  ordered_json values = ordered_json::array();
  for (double v : s.values) values.push_back(number(v));
  j["values"] = std::move(values);
  j["value_texts"] = s.value_texts;
  j["value_font_size"] = s.value_font_size;
  j["value_bold"] = s.value_bold;
  if (s.kind == SeriesKind::Line) j["value_label_lift"] = number(s.value_label_lift);
  if (s.kind == SeriesKind::Treemap) {
    ordered_json rects = ordered_json::array();
    // Four numbers in braces make one array, so a rectangle is [x, y, width, height].
    for (const TreemapRect& r : s.rects) rects.push_back({r.x, r.y, r.width, r.height});
    j["rects"] = std::move(rects);
  }
  if (s.kind == SeriesKind::Pie) j["left_out"] = s.left_out;
  return j;
}

ordered_json area_json(const PlotArea& a) {
  ordered_json j;
  j["title"] = a.title;
  j["title_font_size"] = a.title_font_size;
  j["title_pad"] = a.title_pad;
  j["centre_text"] = text_or_null(a.centre_text);
  j["legend"] = a.legend;
  j["x"] = axis_json(a.x);
  j["y"] = axis_json(a.y);
  ordered_json series = ordered_json::array();
  for (const Series& s : a.series) series.push_back(series_json(s));
  j["series"] = std::move(series);
  return j;
}

ordered_json figure_json(const Figure& f) {
  ordered_json j;
  j["width_in"] = f.width_in;
  j["height_in"] = f.height_in;
  ordered_json areas = ordered_json::array();
  for (const PlotArea& a : f.areas) areas.push_back(area_json(a));
  j["areas"] = std::move(areas);
  return j;
}

ordered_json half_json(const SidePanelHalf& half) {
  ordered_json j;
  j["chart"] = half.chart ? figure_json(*half.chart) : ordered_json(nullptr);
  j["placeholder"] = text_or_null(half.placeholder);
  return j;
}

ordered_json side_panel_json(const SidePanelModel& m) {
  const TwelveMonthFigures& f = m.figures;
  ordered_json figures;
  figures["last_date"] = optional_json(f.last_date);
  figures["current_start"] = optional_json(f.current_start);
  figures["previous_start"] = optional_json(f.previous_start);
  figures["revenue_now"] = number(f.revenue_now);
  figures["revenue_before"] = number(f.revenue_before);
  figures["revenue_change"] = number(f.revenue_change);
  // Without profit the three keys are left out rather than set to null.
  if (f.has_profit) {
    figures["profit_now"] = number(f.profit_now);
    figures["profit_before"] = number(f.profit_before);
    figures["profit_change"] = number(f.profit_change);
  }
  ordered_json cards = ordered_json::array();
  for (const KpiCard& c : m.cards) {
    ordered_json card;
    card["title"] = c.title;
    card["value"] = c.value_text;
    card["delta"] = c.delta_text ? ordered_json(*c.delta_text) : ordered_json(nullptr);
    card["arrow"] = c.arrow();
    card["colour"] = c.colour();
    card["positive"] = c.positive;
    cards.push_back(std::move(card));
  }
  ordered_json j;
  j["figures"] = std::move(figures);
  j["cards"] = std::move(cards);
  j["monthly_revenue"] = figure_json(m.monthly_revenue);
  j["products"] = half_json(m.products);
  j["categories"] = half_json(m.categories);
  return j;
}

ordered_json entries_json(const std::optional<FilterEntries>& entries, bool with_all) {
  // null means there is no such list, [] a list without entries. With with_all the entry for all
  // products goes in front, so two texts give three entries.
  if (!entries) return nullptr;
  ordered_json list = ordered_json::array();
  if (with_all) list.push_back(std::string(kAllProducts));
  for (const std::string& text : entries->texts) list.push_back(text);
  return list;
}

ordered_json cells_json(const std::vector<Cell>& cells) {
  ordered_json list = ordered_json::array();
  for (const Cell& c : cells) list.push_back(value_text(c));
  return list;
}

void write_text(const ordered_json& j, std::string& out, int depth) {
  const auto plain = [](const ordered_json& v) { return !v.is_object() && !v.is_array(); };
  // Two spaces a level: at depth 1 the members are indented by 4 and the closing bracket by 2.
  const std::string indent(2 * (depth + 1), ' '), closing(2 * depth, ' ');
  // Empty objects and arrays fail these tests and are written by the last branch as {} or [].
  if (j.is_object() && !j.empty()) {
    out += "{\n";
    bool first = true;
    for (const auto& [key, value] : j.items()) {
      if (!first) out += ",\n";
      first = false;
      // Dumping the key as a JSON string quotes and escapes it. The replace handler puts U+FFFD
      // for bytes that are not valid UTF-8, where the default would throw.
      out += indent +
             ordered_json(key).dump(-1, ' ', false, ordered_json::error_handler_t::replace) + ": ";
      write_text(value, out, depth + 1);
    }
    out += "\n" + closing + "}";
  } else if (j.is_array() && !j.empty() && !std::all_of(j.begin(), j.end(), plain)) {
    // One nested element is enough to break the array into lines. The rects list takes a line per
    // rectangle, while each rectangle of four numbers stays on one.
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      if (i > 0) out += ",\n";
      out += indent;
      write_text(j[i], out, depth + 1);
    }
    out += "\n" + closing + "]";
  } else {
    // Plain values and arrays of them on one line.
    out += j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  }
}

}  // namespace

ordered_json dashboard_json(const DashboardDocument& d) {
  ordered_json j;
  ordered_json roles;
  roles["date"] = text_or_null(d.roles.date_col);
  roles["category"] = text_or_null(d.roles.cat_col);
  roles["category2"] = text_or_null(d.roles.cat2_col);
  roles["product"] = text_or_null(d.roles.lbl_col);
  j["roles"] = std::move(roles);

  ordered_json panel;
  panel["period"] = d.filter_panel.period;
  panel["calendar_pickers"] = d.filter_panel.calendar_pickers;
  panel["categories"] = entries_json(d.filter_panel.categories, false);
  panel["categories2"] = entries_json(d.filter_panel.categories2, false);
  panel["products"] = entries_json(d.filter_panel.products, true);
  j["filter_panel"] = std::move(panel);

  // null tells a document without filters from one whose filters are all empty.
  if (d.filters) {
    ordered_json f;
    f["from"] = d.filters->date_from;
    f["to"] = d.filters->date_to;
    f["categories"] = cells_json(d.filters->categories);
    f["categories2"] = cells_json(d.filters->categories2);
    // No product chosen is written as the same text that heads the product list.
    f["product"] = d.filters->product ? value_text(*d.filters->product) : std::string(kAllProducts);
    j["filters"] = std::move(f);
  } else {
    j["filters"] = nullptr;
  }
  j["total_sales"] = number(d.statistics.total_sales);
  j["has_profit"] = d.statistics.has_profit;
  j["log"] = d.log;
  j["output_lines"] = d.output_lines;

  ordered_json pages = ordered_json::array();
  for (const ChartPage& page : d.pages.pages) {
    ordered_json p;
    p["caption"] = page.caption;
    p["figure"] = figure_json(page.figure);
    pages.push_back(std::move(p));
  }
  j["pages"] = std::move(pages);
  j["side_panel"] = d.side_panel ? side_panel_json(*d.side_panel) : ordered_json(nullptr);
  return j;
}

std::string dashboard_json_text(const ordered_json& document) {
  std::string out;
  write_text(document, out, 0);
  // write_text leaves the last line open, so the newline is added here.
  out += "\n";
  return out;
}

}  // namespace trelmor::cli
