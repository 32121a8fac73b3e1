/*
 * Ties each analysis option to its key and caption in one constant table and answers lookups in
 * both directions. An option is found by indexing with its enumeration value, a key by scanning
 * the rows.
 */
#include "desktop/analysis/analysis_request.h"

namespace trelmor::analysis {

namespace {

using enum AnalysisOption;

constexpr std::array<AnalysisOptionInfo, kAnalysisOptionCount> kOptions = {{
    {Finance, "finance", "Расчёт прибыли и маржи"},
    {Share, "share", "Доли в выручке"},
    {VariationCoefficient, "var_coeff", "Коэффициент вариации"},
    {TopBottomSales, "top_bot_sales", "TOP-5 / BOTTOM-5 по продажам"},
    {TopBottomProfit, "top_bot_profit", "TOP-5 по прибыли"},
    {TopBottomMargin, "top_bot_margin", "TOP-5 по марже"},
    {AbcXyzProducts, "abc_xyz", "ABC-XYZ анализ по товарам"},
    {AbcXyzCategories, "abc_xyz_cat", "ABC-XYZ анализ по категориям"},
    {TimeTrends, "time_trends", "Динамика по времени"},
    {Seasonality, "seasonality", "Месячный анализ сезонности"},
    {Elasticity, "elasticity", "Эластичность спроса"},
    {Correlation, "correlation", "Корреляция цена-колво"},
    {Forecast, "forecast", "Прогноз продаж на 30 дней вперед"},
}};

// The table is indexed by the enumeration.
constexpr bool in_enumeration_order() {
  for (size_t i = 0; i < kOptions.size(); ++i)
    if (static_cast<size_t>(kOptions[i].option) != i) return false;
  return true;
}
// A new option needs its row at the matching position and a higher kAnalysisOptionCount. If the
// row is forgotten, the spare last entry is zero-initialized, reads as option 0 and stops the
// build here.
static_assert(in_enumeration_order());

}  // namespace

const std::array<AnalysisOptionInfo, kAnalysisOptionCount>& analysis_option_table() {
  return kOptions;
}

// No range check: the value must be a declared enumerator.
const AnalysisOptionInfo& option_info(AnalysisOption option) {
  return kOptions[static_cast<size_t>(option)];
}

// The match is exact and case-sensitive, so "Share" yields nullopt while "share" is found.
std::optional<AnalysisOption> option_from_key(std::string_view key) {
  for (const auto& info : kOptions)
    if (info.key == key) return info.option;
  return std::nullopt;
}

}  // namespace trelmor::analysis
