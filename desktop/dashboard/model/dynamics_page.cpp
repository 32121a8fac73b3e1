/*
 * Draws the sales-by-month page: the dates are binned by calendar month, the sales summed per bin,
 * and a smoothed line is laid over the sums. It yields no page when the dates are not date-times
 * or no month comes out.
 */
#include "common/table/series_ops.h"

#include "common/table/time_bins.h"
#include "desktop/analysis/column_names.h"
#include "desktop/dashboard/model/chart_pages.h"

namespace trelmor::dashboard {

std::optional<ChartPage> dynamics_page(const Table& working, const std::string& date_col) {
  const Column& dates = working.column(date_col);
  // A date column read as text gives no page until a filter action converts it.
  if (dates.type() != ColumnType::DateTime) return std::nullopt;
  const CalendarBins bins = month_bins(dates, MonthLabel::LastDay);
  if (bins.bin_count() == 0) return std::nullopt;
  // One sum per bin, in bin order, so index i means the same month in the labels, the sums and the
  // average.
  const Column sums =
      aggregate_bins(bins, working.column(analysis::column_name::kSales), Aggregate::Sum);
  const Column average = moving_average_3(sums);

  Series sales;
  sales.kind = SeriesKind::Line;
  sales.legend = analysis::column_name::kSales;
  sales.colour = kDefaultSeriesColour;
  sales.circle_markers = true;
  Series smooth;
  smooth.kind = SeriesKind::Line;
  smooth.legend = "Скользящая средняя (3)";
  smooth.colour = kOrange;
  smooth.dashed = true;
  // Both series take the same labels and so stay aligned point by point.
  for (size_t i = 0; i < bins.bin_count(); ++i) {
    sales.dates.push_back(bins.labels[i]);
    sales.values.push_back(sums.number_at(i));
    smooth.dates.push_back(bins.labels[i]);
    smooth.values.push_back(average.number_at(i));
  }
  PlotArea area;
  area.title = "Динамика продаж по месяцам";
  area.legend = true;
  area.x.dates = true;
  area.x.label_rotation = 45;
  area.x.grid = area.y.grid = true;
  area.series.push_back(std::move(sales));
  area.series.push_back(std::move(smooth));
  return ChartPage{"Динамика", Figure{12, 6, {std::move(area)}}};
}

}  // namespace trelmor::dashboard
