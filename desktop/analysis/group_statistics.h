#pragma once

#include <string>
#include <string_view>

#include "common/table/table.h"

namespace trelmor::analysis {

// The optional columns of a statistics table and the total that shares are taken of.
struct StatisticsColumns {
  bool profit =
      false;  // "Суммарная_Прибыль" (products also "Средняя_Маржа"); needs "Прибыль", "Маржа_%"
  bool share = false;      // "Доля_%"
  bool variation = false;  // "Коэф_вариации_%" and "Стабильность"
  double total_sales = 0;  // denominator of "Доля_%"
};

// Per-product summary of column_name::kSales (and profit) of the working table: one row per
// non-missing product value in ascending order, the product column first under its own
// name and type. Columns: key, "Суммарные_Продажи", "Средние_Продажи", "Медиана", "StdDev",
// "Количество_транзакций", then the optional ones in the order of StatisticsColumns.
// Throws TableError when the key column is absent or bears one of those names.
Table product_statistics(const Table& df, const std::string& product_col,
                         const StatisticsColumns& columns);

// Per-category summary: key, "Суммарные_Продажи", "Средние_Продажи",
// "Количество_транзакций", "StdDev", then "Суммарная_Прибыль", "Доля_%",
// "Коэф_вариации_%", "Стабильность" as asked. Serves the second category too
// (without the variation columns).
Table category_statistics(const Table& df, const std::string& category_col,
                          const StatisticsColumns& columns);

// Standard deviation over mean as a fraction: 0 when the mean is 0 (whatever the deviation),
// NaN when the deviation is missing (NaN); negative for a negative mean.
double variation_ratio(double std_dev, double mean);

// "Высокая" up to 30 %, "Средняя" up to 60 %, otherwise "Низкая"; NaN counts as "Низкая".
std::string_view stability_band(double variation_percent);

}  // namespace trelmor::analysis
