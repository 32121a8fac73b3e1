#include "desktop/report/sheet_charts.h"

#include "desktop/report/report_error.h"
#include "desktop/report/sheet_names.h"

namespace trelmor::report {

namespace {

// 600 × 360 pixels: readable on a laptop screen next to a few table columns.
constexpr double kChartScale = 1.25;
constexpr uint32_t kChartWidth = 600;
constexpr uint32_t kChartHeight = 360;
constexpr uint32_t kChartGap = 20;
// The cells right of a table keep the workbook's default size.
constexpr uint32_t kDefaultColumnPixels = 64;
constexpr uint32_t kDefaultRowPixels = 20;

uint8_t chart_type(ChartKind kind) {
  switch (kind) {
    case ChartKind::Bar: return LXW_CHART_BAR;
    case ChartKind::Column: return LXW_CHART_COLUMN;
    case ChartKind::Line: return LXW_CHART_LINE;
  }
  return LXW_CHART_COLUMN;
}

std::string column_letters(uint16_t col) {
  const std::string cell = cell_reference(0, col);
  return cell.substr(0, cell.size() - 1);
}

std::string cell_formula(std::string_view sheet, uint32_t row, uint16_t col) {
  return "=" + quoted_sheet_name(sheet) + "!$" + column_letters(col) + "$" +
         std::to_string(row + 1);
}

lxw_chart* build_chart(XlsxDocument& document, const std::string& sheet, const ChartPlan& plan,
                       const TablePlacement& table) {
  lxw_chart* chart = document.add_chart(chart_type(plan.kind));
  chart_title_set_name(chart, plan.title.c_str());
  // The default 14 pt title wraps in a chart of this width.
  lxw_chart_font title_font{};
  title_font.size = 12;
  title_font.bold = LXW_TRUE;
  chart_title_set_name_font(chart, &title_font);
  const auto category_col = static_cast<uint16_t>(plan.category_column);
  for (const SeriesPlan& s : plan.series) {
    const uint32_t first = table.first_data_row + static_cast<uint32_t>(s.first_row);
    const uint32_t last = table.first_data_row + static_cast<uint32_t>(s.last_row);
    const auto value_col = static_cast<uint16_t>(s.value_column);
    const std::string categories = column_range(sheet, category_col, first, last);
    const std::string values = column_range(sheet, value_col, first, last);
    lxw_chart_series* series = chart_add_series(chart, categories.c_str(), values.c_str());
    if (series == nullptr) throw ReportError(ReportFailure::Other, "cannot add a chart series");
    const std::string name =
        s.name_row
            ? cell_formula(sheet, table.first_data_row + static_cast<uint32_t>(*s.name_row), 0)
            : cell_formula(sheet, table.header_row, value_col);
    chart_series_set_name(series, name.c_str());
  }
  // A bar chart's categories are on its vertical (y) axis and run upwards from the value axis;
  // reversed, they read top-down in the table's order, with the value axis kept below them.
  if (plan.kind == ChartKind::Bar) {
    chart_axis_set_reverse(chart->y_axis);
    chart_axis_set_crossing_max(chart->y_axis);
  }
  // Only line charts carry dates, on their horizontal (x) axis.
  if (!plan.category_format.empty())
    chart_axis_set_num_format(chart->x_axis, plan.category_format.c_str());
  lxw_chart_axis* value_axis = plan.kind == ChartKind::Bar ? chart->x_axis : chart->y_axis;
  chart_axis_set_num_format(value_axis, plan.value_format.c_str());
  chart_legend_set_position(
      chart, plan.series.size() > 1 ? LXW_CHART_LEGEND_BOTTOM : LXW_CHART_LEGEND_NONE);
  return chart;
}

uint32_t cells_spanned(uint32_t pixels, uint32_t cell_pixels) {
  return (pixels + cell_pixels - 1) / cell_pixels;
}

}  // namespace

std::string column_range(std::string_view sheet, uint16_t col, uint32_t first_row,
                         uint32_t last_row) {
  const std::string letters = column_letters(col);
  return "=" + quoted_sheet_name(sheet) + "!$" + letters + "$" + std::to_string(first_row + 1) +
         ":$" + letters + "$" + std::to_string(last_row + 1);
}

std::optional<ChartArea> insert_charts(XlsxDocument& document, SheetWriter& sheet,
                                       const std::vector<ChartPlan>& plans,
                                       const TablePlacement& table) {
  if (plans.empty()) return std::nullopt;
  const auto width =
      static_cast<uint32_t>(plans.size() * kChartWidth + (plans.size() - 1) * kChartGap);
  // A table reaching the sheet's last columns leaves no room beside it.
  if (table.columns + 2 + cells_spanned(width, kDefaultColumnPixels) > LXW_COL_MAX)
    return std::nullopt;
  const auto first_col = static_cast<uint16_t>(table.columns + 1);
  for (size_t i = 0; i < plans.size(); ++i) {
    lxw_chart* chart = build_chart(document, sheet.name(), plans[i], table);
    lxw_chart_options options{};
    options.x_offset = static_cast<int32_t>(i * (kChartWidth + kChartGap));
    options.x_scale = kChartScale;
    options.y_scale = kChartScale;
    sheet.require(
        worksheet_insert_chart_opt(sheet.sheet(), table.title_row, first_col, chart, &options),
        "chart \"" + plans[i].title + "\"");
  }
  // Up to and including the cell where the charts' far edge lands, as their anchor names it.
  return ChartArea{table.title_row + cells_spanned(kChartHeight, kDefaultRowPixels),
                   static_cast<uint16_t>(first_col + cells_spanned(width, kDefaultColumnPixels))};
}

}  // namespace trelmor::report
