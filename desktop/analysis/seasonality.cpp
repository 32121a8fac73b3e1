#include "desktop/analysis/seasonality.h"

#include "common/table/aggregation.h"
#include "common/table/pivot.h"
#include "common/table/ranking.h"
#include "desktop/analysis/analysis_steps.h"
#include "desktop/analysis/calendar_columns.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/measure_columns.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

std::string_view season_type(double index) {
  if (index > 1.2) return "Высокий";
  if (index < 0.8) return "Низкий";
  return "Средний";  // the bounds themselves and a missing index
}

Table seasonality_by_month(const Table& detail) {
  Table by_month =
      group_by(detail, {column_name::kMonthName},
               {{column_name::kSales, Aggregate::Mean, column_name::kMeanMonthlySales}});
  by_month.rename_column(0, column_name::kMonth);
  by_month = sort_by(by_month, column_name::kMeanMonthlySales, false);

  const Column& averages = by_month.column(column_name::kMeanMonthlySales);
  const double overall = column_mean(averages);
  std::vector<double> index(by_month.row_count());
  std::vector<std::optional<std::string>> types(by_month.row_count());
  for (size_t i = 0; i < index.size(); ++i) {
    index[i] = averages.number_at(i) / overall;  // 0 / 0 is NaN, stored as missing
    types[i] = std::string(season_type(index[i]));
  }
  by_month.set_column(column_name::kSeasonalIndex, Column::float64s(std::move(index)));
  by_month.set_column(column_name::kSeasonType, Column::texts(types));
  return by_month;
}

void run_seasonality(RunContext& ctx) {
  const std::string& date_col = ctx.roles().date;
  if (!ctx.option(AnalysisOption::Seasonality) || date_col.empty()) return;
  Table& df = ctx.df;

  convert_date_column(df, date_col);
  write_month_columns(df, date_col);
  write_year_column(df, date_col);

  const Table detail =
      group_by(df, {column_name::kYear, column_name::kMonth, column_name::kMonthName},
               {{column_name::kSales, Aggregate::Sum, column_name::kSales},
                {column_name::kSales, Aggregate::Count, column_name::kTransactionCount},
                {column_name::kSales, Aggregate::Mean, column_name::kAverageReceipt}});
  Table by_month = seasonality_by_month(detail);
  // Month rows against year columns; a year without rows in a month stays missing.
  Table by_year_and_month =
      pivot(df, column_name::kMonth, column_name::kYear, column_name::kSales, Aggregate::Sum);

  ctx.storage.store(table_name::kSeasonalityByMonth, std::move(by_month));
  ctx.storage.store(table_name::kSeasonalityDetail, detail);
  if (by_year_and_month.row_count() > 0 && by_year_and_month.column_count() > 1)
    ctx.storage.store(table_name::kSeasonalityByYearAndMonth, std::move(by_year_and_month));
  ctx.log("🌞 Анализ сезонности выполнен");
}

}  // namespace trelmor::analysis
