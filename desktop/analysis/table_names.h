#pragma once

// The names of the result tables, which become the report's sheet names. The catalogue
// (results_storage.cpp) and the step that stores a table use the same constant, so a table
// always finds its place and description.
namespace trelmor::analysis::table_name {

inline constexpr char kOverall[] = "Общие_показатели";
inline constexpr char kCategoryMetrics[] = "Метрики_по_категориям";
inline constexpr char kSecondCategoryMetrics[] = "Метрики_по_категории_2";
inline constexpr char kProductMetrics[] = "Метрики_по_продуктам";
inline constexpr char kTopCategoriesBySales[] = "TOP_5_Категории_Продажи";
inline constexpr char kTopProductsBySales[] = "TOP_5_Продукты_Продажи";
inline constexpr char kBottomProductsBySales[] = "BOTTOM_5_Продукты_Продажи";
inline constexpr char kTopCategoriesByProfit[] = "TOP_5_Категории_Прибыль";
inline constexpr char kTopProductsByProfit[] = "TOP_5_Продукты_Прибыль";
inline constexpr char kAbcXyzProductsDetail[] = "ABC_XYZ_Продукты_Детально";
inline constexpr char kAbcXyzProductsSummary[] = "ABC_XYZ_Продукты_Статистика";
inline constexpr char kAbcXyzCategories[] = "ABC_XYZ_Категории";
inline constexpr char kMonthlyTrend[] = "Динамика_по_месяцам";
inline constexpr char kYearlyTrend[] = "Динамика_по_годам";
inline constexpr char kSeasonalityByMonth[] = "Сезонность_по_месяцам";
inline constexpr char kSeasonalityDetail[] = "Сезонность_детально";
inline constexpr char kSeasonalityByYearAndMonth[] = "Сезонность_по_годам_и_месяцам";
inline constexpr char kElasticityDetail[] = "Эластичность_спроса_детально";
inline constexpr char kElasticitySummary[] = "Эластичность_спроса_сводка";
inline constexpr char kPriceQuantityCorrelation[] = "Корреляция_цена_количество";
inline constexpr char kCategoryForecast[] = "Прогноз_по_категориям_30дней";
inline constexpr char kTopProductForecast[] = "Прогноз_по_продуктам_Топ20_30дней";

}  // namespace trelmor::analysis::table_name
