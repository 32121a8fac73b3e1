/*
 * Sorts a statistics table by sales, grades each row by cumulative revenue share and by variation
 * ratio, and condenses graded rows into one row per class. Grades are held as small indices into
 * the label arrays, so letters, two-letter codes and readings all follow from the same numbers.
 * The summary finds its columns by name and expects a table that has already been classified. Both
 * divide by total_sales without checking it, so the caller has to rule out zero.
 */
#include <array>
#include <vector>

#include "common/table/aggregation.h"
#include "common/table/compensated_sum.h"
#include "common/table/ranking.h"
#include "desktop/analysis/abc_xyz.h"
#include "desktop/analysis/column_names.h"
#include "desktop/analysis/group_statistics.h"
#include "desktop/analysis/label_column.h"

namespace trelmor::analysis {

namespace {

constexpr std::array<std::string_view, 3> kAbc = {"A", "B", "C"};
constexpr std::array<std::string_view, 3> kXyz = {"X", "Y", "Z"};
// Index abc * 3 + xyz.
constexpr std::array<std::string_view, 9> kCodes = {"AX", "AY", "AZ", "BX", "BY",
                                                    "BZ", "CX", "CY", "CZ"};
// Parallel to kCodes: the reading at an index belongs to the code at that index, so both arrays
// must change together.
constexpr std::array<std::string_view, 9> kInterpretations = {
    "Ключевые стабильные",       "Ключевые умеренные",       "Ключевые нестабильные",
    "Второстепенные стабильные", "Второстепенные умеренные", "Второстепенные нестабильные",
    "Мелкие стабильные",         "Мелкие умеренные",         "Мелкие нестабильные"};

uint8_t abc_index(double cumulative_share) {
  if (cumulative_share <= 0.8) return 0;
  if (cumulative_share <= 0.95) return 1;
  return 2;
}

// NaN fails both comparisons and falls through to 2; testing with > from the top down would put it
// in class X instead.
uint8_t xyz_index(double variation_ratio) {
  if (variation_ratio <= 0.1) return 0;
  if (variation_ratio <= 0.25) return 1;
  return 2;
}

}  // namespace

char abc_class(double cumulative_share) { return kAbc[abc_index(cumulative_share)][0]; }
char xyz_class(double variation_ratio) { return kXyz[xyz_index(variation_ratio)][0]; }

std::string_view abc_xyz_interpretation(std::string_view code) {
  for (size_t i = 0; i < kCodes.size(); ++i)
    if (kCodes[i] == code) return kInterpretations[i];
  return {};
}

Table classify_abc_xyz(const Table& stats, double total_sales, bool with_interpretation) {
  // Descending order is what gives the running share its meaning: the biggest sellers use up the
  // first 0.8.
  Table out = sort_by(stats, column_name::kTotalSales, false);
  const Column& sums = out.column(column_name::kTotalSales);
  const Column& means = out.column(column_name::kMeanSales);
  const Column& std_devs = out.column(column_name::kStdDev);
  const size_t rows = out.row_count();

  std::vector<double> cumulative(rows), ratio(rows);
  std::vector<uint8_t> abc(rows), xyz(rows), code(rows);
  // Compensated summation keeps rounding errors from piling up over many rows and tipping a share
  // across 0.8 or 0.95.
  CompensatedSum running;
  for (size_t i = 0; i < rows; ++i) {
    running.add(sums.number_at(i));
    // With sales of 70, 20 and 10 out of 100 the shares are 0.7, 0.9 and 1.0, giving A, B and C.
    cumulative[i] = running.value() / total_sales;
    ratio[i] = variation_ratio(std_devs.number_at(i), means.number_at(i));
    abc[i] = abc_index(cumulative[i]);
    xyz[i] = xyz_index(ratio[i]);
    // Share 0.9 and ratio 0.3 give 1 * 3 + 2 = 5, which is "BZ" in kCodes.
    code[i] = static_cast<uint8_t>(abc[i] * 3 + xyz[i]);
  }
  out.set_column(column_name::kCumulativeShare, Column::float64s(std::move(cumulative)));
  out.set_column(column_name::kAbcClass, label_column(abc, kAbc));
  out.set_column(column_name::kVariationRatio, Column::float64s(std::move(ratio)));
  out.set_column(column_name::kXyzClass, label_column(xyz, kXyz));
  out.set_column(column_name::kAbcXyzClass, label_column(code, kCodes));
  if (with_interpretation)
    out.set_column(column_name::kInterpretation, label_column(code, kInterpretations));
  return out;
}

Table abc_xyz_summary(const Table& classified, double total_sales) {
  Table out = group_by(classified, {column_name::kAbcXyzClass},
                       {{column_name::kAbcXyzClass, Aggregate::Count, column_name::kProductCount},
                        {column_name::kTotalSales, Aggregate::Sum, column_name::kTotalSales}});
  const Column& sums = out.column(column_name::kTotalSales);
  const Column& codes = out.column(column_name::kAbcXyzClass);
  std::vector<double> share(out.row_count());
  std::vector<uint8_t> reading(out.row_count());
  for (size_t i = 0; i < share.size(); ++i) {
    share[i] = sums.number_at(i) / total_sales * 100;
    // Finds the index again from the class text. The text must be one of kCodes: without a match
    // the index stays 0, the reading of "AX".
    for (uint8_t k = 0; k < kCodes.size(); ++k)
      if (kCodes[k] == codes.text_at(i)) reading[i] = k;
  }
  out.set_column(column_name::kRevenueShare, Column::float64s(std::move(share)));
  out.set_column(column_name::kInterpretation, label_column(reading, kInterpretations));
  return out;
}

}  // namespace trelmor::analysis
