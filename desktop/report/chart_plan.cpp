/*
 * Decides which charts go beside a result table and which of its cells they draw, without drawing
 * anything itself. The fixed list kCharts ties table names to chart specifications; plan_charts
 * walks it and hands each matching entry to plan_one, which looks up the columns in the actual
 * table, builds the series as runs of rows and lets worth_charting accept or reject the outcome.
 * An entry that does not suit the table yields nothing and leaves other entries for the same table
 * unaffected.
 */
#include "desktop/report/chart_plan.h"

#include <algorithm>
#include <array>

#include "desktop/analysis/column_names.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::report {

namespace {

namespace column = analysis::column_name;
namespace name = analysis::table_name;

// Where a chart's series come from.
enum class SeriesSource {
  Columns,      // the named columns, over every row, against the first column
  YearColumns,  // every numeric column after the first (one per year), against the first
  KeyGroups,    // one line per run of equal keys in the first column, against the dates
};

constexpr std::string_view kWholeNumbers = "#,##0";
constexpr std::string_view kMonthFormat = "mm.yyyy";
constexpr std::string_view kDayFormat = "dd.mm.yyyy";

// Entries of kCharts are filled by position, so the order of these fields matters: an entry that
// sets a category format must first spell out max_lines, as 0 where it has no use. Trailing fields
// left out keep the defaults given here.
struct ChartSpec {
  std::string_view table;
  ChartKind kind;
  std::string_view title;
  SeriesSource source = SeriesSource::Columns;
  // Unused slots stay empty and are skipped; KeyGroups reads only slot 0 and YearColumns reads
  // neither.
  std::array<std::string_view, 2> columns{};
  // KeyGroups: the lines drawn at most, the first groups of the table.
  size_t max_lines = 0;
  std::string_view category_format{};
  std::string_view value_format = kWholeNumbers;
};

// Every chart of the report. A table may have several, placed side by side.
constexpr ChartSpec kCharts[] = {
    {name::kCategoryMetrics,
     ChartKind::Bar,
     "Продажи по категориям",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kSecondCategoryMetrics,
     ChartKind::Bar,
     "Продажи по дополнительной категории",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kTopCategoriesBySales,
     ChartKind::Bar,
     "Топ-5 категорий по продажам",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kTopProductsBySales,
     ChartKind::Bar,
     "Топ-5 продуктов по продажам",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kBottomProductsBySales,
     ChartKind::Bar,
     "Худшие 5 продуктов по продажам",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kTopCategoriesByProfit,
     ChartKind::Bar,
     "Топ-5 категорий по прибыли",
     SeriesSource::Columns,
     {column::kTotalProfit}},
    {name::kTopProductsByProfit,
     ChartKind::Bar,
     "Топ-5 продуктов по прибыли",
     SeriesSource::Columns,
     {column::kTotalProfit}},
    {name::kAbcXyzProductsDetail,
     ChartKind::Column,
     "Продажи товаров по убыванию (ABC)",
     SeriesSource::Columns,
     {column::kTotalSales}},
    // Counts and sales differ by orders of magnitude: one chart each, not one shared axis.
    {name::kAbcXyzProductsSummary,
     ChartKind::Column,
     "Число товаров по классам ABC-XYZ",
     SeriesSource::Columns,
     {column::kProductCount}},
    {name::kAbcXyzProductsSummary,
     ChartKind::Column,
     "Продажи по классам ABC-XYZ",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kAbcXyzCategories,
     ChartKind::Column,
     "Продажи категорий по убыванию (ABC)",
     SeriesSource::Columns,
     {column::kTotalSales}},
    {name::kMonthlyTrend,
     ChartKind::Line,
     "Продажи по месяцам и скользящее среднее",
     SeriesSource::Columns,
     {column::kSales, column::kMovingAverage3},
     0,
     kMonthFormat},
    {name::kYearlyTrend,
     ChartKind::Column,
     "Продажи по годам",
     SeriesSource::Columns,
     {column::kSales}},
    // An index around 1.
    {name::kSeasonalityByMonth,
     ChartKind::Column,
     "Сезонный индекс по месяцам",
     SeriesSource::Columns,
     {column::kSeasonalIndex},
     0,
     {},
     "0.00"},
    {name::kSeasonalityByYearAndMonth, ChartKind::Line, "Продажи по месяцам каждого года",
     SeriesSource::YearColumns},
    {name::kCategoryForecast,
     ChartKind::Line,
     "Прогноз продаж по категориям на 30 дней",
     SeriesSource::KeyGroups,
     {column::kForecastSales},
     10,
     kDayFormat},
    {name::kTopProductForecast,
     ChartKind::Line,
     "Прогноз продаж на 30 дней: топ-5 продуктов",
     SeriesSource::KeyGroups,
     {column::kForecastSales},
     5,
     kDayFormat},
};

// A column that exists but does not hold numbers counts as missing, so callers need only one
// check.
std::optional<size_t> numeric_column(const Table& table, std::string_view column_name) {
  const std::optional<size_t> index = table.index_of(column_name);
  if (!index || !table.column(*index).is_number()) return std::nullopt;
  return index;
}

// The runs of equal keys in the first column, as [first, last] rows.
std::vector<std::pair<size_t, size_t>> key_groups(const Table& table) {
  // Only neighbouring rows are compared, so a key that comes back later opens a new run: keys A,
  // A, B, A give [0,1], [2,2], [3,3].
  std::vector<std::pair<size_t, size_t>> groups;
  const Column& keys = table.column(0);
  for (size_t r = 0; r < table.row_count(); ++r) {
    if (r == 0 || keys.cell(r) != keys.cell(r - 1))
      groups.emplace_back(r, r);
    else
      groups.back().second = r;
  }
  return groups;
}

std::optional<ChartPlan> plan_one(const ChartSpec& spec, const Table& table) {
  // A chart needs a category column, a value column and a row; with no rows, last_row below would
  // wrap around.
  if (table.column_count() < 2 || table.row_count() == 0) return std::nullopt;
  ChartPlan plan{spec.kind, std::string(spec.title),           0,
                 {},        std::string(spec.category_format), std::string(spec.value_format)};
  const size_t last_row = table.row_count() - 1;
  switch (spec.source) {
    case SeriesSource::Columns:
      for (const std::string_view wanted : spec.columns) {
        if (wanted.empty()) continue;
        const std::optional<size_t> values = numeric_column(table, wanted);
        // One missing column drops the whole chart: the monthly trend is not drawn from sales
        // alone when its moving average is absent.
        if (!values) return std::nullopt;
        plan.series.push_back({*values, 0, last_row, std::nullopt});
      }
      break;
    case SeriesSource::YearColumns:
      // Column 0 supplies the categories, so the search starts at 1; a numeric column named by
      // text rather than a number is passed over.
      for (size_t c = 1; c < table.column_count(); ++c)
        if (table.name(c).number && table.column(c).is_number())
          plan.series.push_back({c, 0, last_row, std::nullopt});
      break;
    case SeriesSource::KeyGroups: {
      const std::optional<size_t> dates = table.index_of(column::kForecastDate);
      const std::optional<size_t> values = numeric_column(table, spec.columns[0]);
      // Column 0 holds the keys that name the lines, so it cannot also supply the dates.
      if (!dates || !values || *dates == 0) return std::nullopt;
      plan.category_column = *dates;
      for (const auto& [first, last] : key_groups(table)) {
        if (plan.series.size() == spec.max_lines) break;
        plan.series.push_back({*values, first, last, first});
      }
      break;
    }
  }
  if (plan.series.empty()) return std::nullopt;
  // The first series is measured for the whole chart. Series of the other two sources all span
  // every row; for KeyGroups it is the first run that counts, so rows 0 to 29 make 30 points
  // however many lines there are.
  const SeriesPlan& first = plan.series.front();
  if (!worth_charting(plan.kind, first.last_row - first.first_row + 1)) return std::nullopt;
  return plan;
}

}  // namespace

std::vector<ChartPlan> plan_charts(std::string_view result_name, const Table& table) {
  std::vector<ChartPlan> plans;
  // The loop goes on after a match because a table may have several entries; their order in
  // kCharts becomes the placing order.
  for (const ChartSpec& spec : kCharts)
    if (spec.table == result_name)
      if (std::optional<ChartPlan> plan = plan_one(spec, table)) plans.push_back(std::move(*plan));
  return plans;
}

}  // namespace trelmor::report
