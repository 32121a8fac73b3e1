#include "common/table/aggregation.h"
#include "common/table/series_ops.h"
#include "common/table/time_bins.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/calendar_columns.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

// Monthly sums with growth and a three-month moving average, then yearly sums. The step
// logs nothing when it succeeds; its failures reach the run's guard.
void run_time_trends(RunContext& ctx) {
  const std::string& date_col = ctx.roles().date;
  if (!ctx.option(AnalysisOption::TimeTrends) || date_col.empty()) return;
  Table& df = ctx.df;

  convert_date_column(df, date_col);
  Table monthly = sum_by_month(df, date_col, column_name::kSales, MonthLabel::LastDay);
  const Column& sales = monthly.column(column_name::kSales);
  Column growth = pct_change(sales);
  Column moving = moving_average_3(sales);
  monthly.set_column(column_name::kGrowthPercent, std::move(growth));
  monthly.set_column(column_name::kMovingAverage3, std::move(moving));
  ctx.storage.store(table_name::kMonthlyTrend, std::move(monthly));

  write_year_column(df, date_col);
  ctx.years_written_from = date_col;
  ctx.storage.store(table_name::kYearlyTrend,
                    group_by(df, {column_name::kYear},
                             {{column_name::kSales, Aggregate::Sum, column_name::kSales}}));
}

}  // namespace trelmor::analysis
