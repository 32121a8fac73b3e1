#include "desktop/analysis/seasonality.h"

#include <algorithm>
#include <cmath>

#include "common/table/aggregation.h"
#include "common/table/pivot.h"
#include "common/table/ranking.h"
#include "common/table/row_gather.h"
#include "common/table/time_bins.h"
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

namespace {

// As many year columns as the pivot of the general route allows.
constexpr size_t kMaxPivotColumns = 16'384;

// The detail table and the month-by-year sums of the general route: grouping and pivoting
// the working table by its calendar columns.
struct SeasonTables {
  Table detail;
  Table by_year_and_month;
};

SeasonTables grouped_season_tables(const Table& df) {
  SeasonTables out;
  out.detail = group_by(df, {column_name::kYear, column_name::kMonth, column_name::kMonthName},
                        {{column_name::kSales, Aggregate::Sum, column_name::kSales},
                         {column_name::kSales, Aggregate::Count, column_name::kTransactionCount},
                         {column_name::kSales, Aggregate::Mean, column_name::kAverageReceipt}});
  // Month rows against year columns; a year without rows in a month stays missing.
  out.by_year_and_month =
      pivot(df, column_name::kMonth, column_name::kYear, column_name::kSales, Aggregate::Sum);
  return out;
}

// The same tables from the calendar months of the date column: a (year, month) group is
// exactly a calendar month that holds dated rows, in the same ascending order, so one
// month index per row replaces three rankings and their pairings. Each group's sums run
// over the same rows in the same order, so the values are those of the general route.
SeasonTables month_season_tables(const Table& df, const std::string& date_col) {
  CalendarBins bins;
  try {
    bins = month_bins(df.column(date_col), MonthLabel::LastDay);
  } catch (const TableError&) {
    return grouped_season_tables(df);  // dates too far apart for month bins
  }
  std::vector<uint32_t> group_of_bin(bins.bin_count(), kNoGroup);
  for (uint32_t b : bins.bin_of_row)
    if (b != kNoGroup) group_of_bin[b] = 0;
  uint32_t groups = 0;
  for (uint32_t& g : group_of_bin)
    if (g == 0) g = groups++;
  std::vector<uint32_t>& group_of_row = bins.bin_of_row;  // rewritten in place
  std::vector<uint32_t> first_row(groups, kNoGroup);
  for (size_t i = 0; i < group_of_row.size(); ++i) {
    if (group_of_row[i] == kNoGroup) continue;
    const uint32_t g = group_of_bin[group_of_row[i]];
    group_of_row[i] = g;
    if (first_row[g] == kNoGroup) first_row[g] = static_cast<uint32_t>(i);
  }

  SeasonTables out;
  out.detail = df.select_columns({column_name::kYear, column_name::kMonth, column_name::kMonthName})
                   .take_rows(first_row);
  const Column& sales = df.column(column_name::kSales);
  out.detail.set_column(column_name::kSales,
                        aggregate(group_of_row, groups, sales, Aggregate::Sum));
  out.detail.set_column(column_name::kTransactionCount,
                        aggregate(group_of_row, groups, sales, Aggregate::Count));
  out.detail.set_column(column_name::kAverageReceipt,
                        aggregate(group_of_row, groups, sales, Aggregate::Mean));

  // Month rows (ascending month numbers) against year columns (ascending years).
  const std::vector<int64_t>& years = out.detail.column(column_name::kYear).int64_values();
  const std::vector<int64_t>& months = out.detail.column(column_name::kMonth).int64_values();
  const Column& sums = out.detail.column(column_name::kSales);
  std::vector<int64_t> year_list(years.begin(), years.end());
  year_list.erase(std::unique(year_list.begin(), year_list.end()), year_list.end());
  if (year_list.size() > kMaxPivotColumns)
    throw TableError("the pivot would have " + std::to_string(year_list.size()) +
                     " columns, more than " + std::to_string(kMaxPivotColumns));
  std::vector<uint32_t> month_row(13, kNoRow);  // a detail row of each month number
  for (size_t r = 0; r < months.size(); ++r)
    if (month_row[months[r]] == kNoRow) month_row[months[r]] = static_cast<uint32_t>(r);
  std::vector<uint32_t> key_rows;
  std::vector<size_t> line_of_month(13, 0);
  for (size_t month = 1; month <= 12; ++month) {
    if (month_row[month] == kNoRow) continue;
    line_of_month[month] = key_rows.size();
    key_rows.push_back(month_row[month]);
  }
  out.by_year_and_month = out.detail.select_columns({column_name::kMonth}).take_rows(key_rows);
  size_t r = 0;
  for (const int64_t year : year_list) {
    std::vector<double> cells(key_rows.size(), std::nan(""));
    for (; r < years.size() && years[r] == year; ++r)
      cells[line_of_month[months[r]]] = sums.number_at(r);
    out.by_year_and_month.set_column(ColumnName::numeric(static_cast<double>(year)),
                                     Column::float64s(std::move(cells)));
  }
  return out;
}

// The month route needs the calendar columns to be those of the date column.
bool calendar_columns_of_date(const Table& df, const std::string& date_col) {
  for (const char* name :
       {column_name::kYear, column_name::kMonth, column_name::kMonthName, column_name::kSales})
    if (date_col == name) return false;
  return df.column(date_col).type() == ColumnType::DateTime;
}

}  // namespace

void run_seasonality(RunContext& ctx) {
  const std::string& date_col = ctx.roles().date;
  if (!ctx.option(AnalysisOption::Seasonality) || date_col.empty()) return;
  Table& df = ctx.df;

  convert_date_column(df, date_col);
  write_month_columns(df, date_col);
  // The years are those the dynamics step wrote, unless the month columns just replaced the
  // date column itself.
  if (ctx.years_written_from != date_col || !calendar_columns_of_date(df, date_col))
    write_year_column(df, date_col);

  SeasonTables tables = calendar_columns_of_date(df, date_col) ? month_season_tables(df, date_col)
                                                               : grouped_season_tables(df);
  Table by_month = seasonality_by_month(tables.detail);

  ctx.storage.store(table_name::kSeasonalityByMonth, std::move(by_month));
  ctx.storage.store(table_name::kSeasonalityDetail, std::move(tables.detail));
  if (tables.by_year_and_month.row_count() > 0 && tables.by_year_and_month.column_count() > 1)
    ctx.storage.store(table_name::kSeasonalityByYearAndMonth, std::move(tables.by_year_and_month));
  ctx.log("🌞 Анализ сезонности выполнен");
}

}  // namespace trelmor::analysis
