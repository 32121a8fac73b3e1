#include "common/table/aggregation.h"
#include "common/table/series_ops.h"
#include "common/table/time_bins.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/calendar_columns.h"

namespace trelmor::analysis {

// Monthly sums with growth and a three-month moving average, then yearly sums. The step
// logs nothing when it succeeds; its failures reach the run's guard.
void run_time_trends(RunContext& ctx) {
  const std::string& date_col = ctx.roles().date_col;
  if (!ctx.option("time_trends") || date_col.empty()) return;
  Table& df = ctx.df;

  convert_date_column(df, date_col);
  Table monthly = sum_by_month(df, date_col, "Продажи", MonthLabel::LastDay);
  const Column& sales = monthly.column("Продажи");
  Column growth = pct_change(sales);
  Column moving = moving_average_3(sales);
  monthly.set_column("Темп_роста_%", std::move(growth));
  monthly.set_column("SMA_3", std::move(moving));
  ctx.storage.store("Динамика_по_месяцам", std::move(monthly));

  write_year_column(df, date_col);
  ctx.storage.store("Динамика_по_годам",
                    group_by(df, {"Год"}, {{"Продажи", Aggregate::Sum, "Продажи"}}));
}

}  // namespace trelmor::analysis
