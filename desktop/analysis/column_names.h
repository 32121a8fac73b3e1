#pragma once

// The names of the columns that the analysis derives. Users read them in the report and the
// steps find each other's columns by them, so each is written here once.
namespace trelmor::analysis::column_name {

// Written into the working table. In the price × quantity mode the chosen price and quantity
// columns are copied here as numbers, empty and non-numeric cells as 0.
inline constexpr char kPrice[] = "_Price";
inline constexpr char kQuantity[] = "_Qty";
inline constexpr char kSales[] = "Продажи";
inline constexpr char kTotalCost[] = "Себестоимость_Общ";
inline constexpr char kProfit[] = "Прибыль";
inline constexpr char kMarginPercent[] = "Маржа_%";
inline constexpr char kYear[] = "Год";
inline constexpr char kMonth[] = "Месяц";
inline constexpr char kMonthName[] = "Месяц_название";

// Statistics per product or category.
inline constexpr char kTotalSales[] = "Суммарные_Продажи";
inline constexpr char kMeanSales[] = "Средние_Продажи";
inline constexpr char kMedian[] = "Медиана";
inline constexpr char kStdDev[] = "StdDev";
inline constexpr char kTransactionCount[] = "Количество_транзакций";
inline constexpr char kTotalProfit[] = "Суммарная_Прибыль";
inline constexpr char kMeanMargin[] = "Средняя_Маржа";
inline constexpr char kSharePercent[] = "Доля_%";
inline constexpr char kVariationPercent[] = "Коэф_вариации_%";
inline constexpr char kStability[] = "Стабильность";

// ABC-XYZ classification.
inline constexpr char kCumulativeShare[] = "CumShare";
inline constexpr char kAbcClass[] = "ABC";
inline constexpr char kVariationRatio[] = "Coeff_Var";
inline constexpr char kXyzClass[] = "XYZ";
inline constexpr char kAbcXyzClass[] = "ABC_XYZ";
inline constexpr char kProductCount[] = "Кол_во_товаров";
inline constexpr char kRevenueShare[] = "Доля_в_выручке";
inline constexpr char kInterpretation[] = "Интерпретация";

// Overall figures.
inline constexpr char kIndicator[] = "Показатель";
inline constexpr char kValue[] = "Значение";

// Trends, seasonality and forecasts.
inline constexpr char kGrowthPercent[] = "Темп_роста_%";
inline constexpr char kMovingAverage3[] = "SMA_3";
inline constexpr char kMeanMonthlySales[] = "Средние_продажи_за_месяц";
inline constexpr char kSeasonalIndex[] = "Сезонный_индекс";
inline constexpr char kSeasonType[] = "Тип_сезона";
inline constexpr char kAverageReceipt[] = "Средний_чек";
inline constexpr char kForecastDate[] = "Дата";
inline constexpr char kForecastSales[] = "Прогноз_Продажи";

// Price response.
inline constexpr char kLevel[] = "Уровень";
inline constexpr char kItemName[] = "Название";
inline constexpr char kCorrelation[] = "Корреляция";
inline constexpr char kItemKind[] = "Тип";
inline constexpr char kElasticity[] = "Эластичность";
inline constexpr char kRSquared[] = "R_квадрат";

}  // namespace trelmor::analysis::column_name
