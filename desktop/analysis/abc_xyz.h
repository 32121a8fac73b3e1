#pragma once

#include <string_view>

#include "common/table/table.h"

namespace trelmor::analysis {

// "A" for a cumulative revenue share up to 0.8, "B" up to 0.95, otherwise "C".
char abc_class(double cumulative_share);
// "X" for a variation ratio up to 0.1, "Y" up to 0.25, otherwise (also NaN) "Z".
char xyz_class(double variation_ratio);
// The reading of a two-letter class such as "AX"; empty for anything else.
std::string_view abc_xyz_interpretation(std::string_view code);

// A copy of the statistics table (which needs "Суммарные_Продажи", "Средние_Продажи" and
// "StdDev") with its rows in descending order of "Суммарные_Продажи" (equal totals keep
// their order), followed by "CumShare", "ABC", "Coeff_Var", "XYZ", "ABC_XYZ" and, when
// asked, "Интерпретация". The cumulative share includes the row's own sales.
Table classify_abc_xyz(const Table& stats, double total_sales, bool with_interpretation);

// One row per class that occurs in a classified table, in ascending class order:
// "ABC_XYZ", "Кол_во_товаров", "Суммарные_Продажи", "Доля_в_выручке" (percent of the
// total), "Интерпретация".
Table abc_xyz_summary(const Table& classified, double total_sales);

}  // namespace trelmor::analysis
