/*
 * Keeps the result tables of a run in two parallel vectors, names and tables, searched linearly,
 * and holds a fixed catalogue that gives known names their order and description. The catalogue's
 * names are copied out once as the canonical order, which is then merged with what a storage
 * actually holds to get the order of presentation.
 */
#include "desktop/analysis/results_storage.h"

#include <stdexcept>
#include <utility>

#include "desktop/analysis/analysis_error.h"
#include "desktop/analysis/table_names.h"

namespace trelmor::analysis {

namespace {

struct CatalogueEntry {
  const char* name;
  const char* description;
};

// Entry order matters twice: it is the canonical order, and the description search takes the first
// match, so a name that occurs inside a longer one would win over it if placed earlier.
constexpr CatalogueEntry kCatalogue[] = {
    {table_name::kOverall, "Общая статистика по всем данным"},
    {table_name::kCategoryMetrics, "Детальная статистика по категориям"},
    {table_name::kSecondCategoryMetrics, "Статистика по дополнительной категории"},
    {table_name::kProductMetrics, "Детальная статистика по продуктам"},
    {table_name::kTopCategoriesBySales, "Топ-5 категорий по продажам"},
    {table_name::kTopProductsBySales, "Топ-5 продуктов по продажам"},
    {table_name::kBottomProductsBySales, "Худшие 5 продуктов по продажам"},
    {table_name::kTopCategoriesByProfit, "Топ-5 категорий по прибыли"},
    {table_name::kTopProductsByProfit, "Топ-5 продуктов по прибыли"},
    {table_name::kAbcXyzProductsDetail, "ABC-XYZ анализ продуктов (детально)"},
    {table_name::kAbcXyzProductsSummary, "ABC-XYZ анализ продуктов (статистика)"},
    {table_name::kAbcXyzCategories, "ABC-XYZ анализ по категориям"},
    {table_name::kMonthlyTrend, "Динамика продаж по месяцам"},
    {table_name::kYearlyTrend, "Динамика продаж по годам"},
    {table_name::kSeasonalityByMonth, "Сезонность продаж по месяцам"},
    {table_name::kSeasonalityDetail, "Детальный анализ сезонности"},
    {table_name::kSeasonalityByYearAndMonth, "Сезонность по годам и месяцам"},
    {table_name::kElasticityDetail, "Эластичность спроса по товарам/категориям"},
    {table_name::kElasticitySummary, "Сводная статистика по эластичности"},
    {table_name::kPriceQuantityCorrelation, "Корреляция между ценой и количеством"},
    {table_name::kCategoryForecast, "Прогноз продаж по категориям на 30 дней"},
    {table_name::kTopProductForecast, "Прогноз продаж по топ-20 продуктам"},
};

}  // namespace

void ResultsStorage::store(const std::string& name, Table table) {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
      // Index i pairs a name with its table, so replacing only the table keeps both the pairing
      // and the position.
      tables_[i] = std::move(table);
      return;
    }
  }
  names_.push_back(name);
  tables_.push_back(std::move(table));
}

bool ResultsStorage::contains(std::string_view name) const {
  for (const auto& n : names_)
    if (n == name) return true;
  return false;
}

// The reference points into tables_; storing a new name may reallocate that vector, so use the
// reference before the next such store.
const Table& ResultsStorage::get(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return tables_[i];
  throw AnalysisError("no result table named \"" + std::string(name) + "\"");
}

const std::vector<std::string>& sheet_order() {
  // Built on the first call and shared afterwards, so callers may keep the reference.
  static const std::vector<std::string> kOrder = [] {
    std::vector<std::string> order;
    for (const auto& e : kCatalogue) order.emplace_back(e.name);
    return order;
  }();
  return kOrder;
}

std::string get_single_sheet_description(std::string_view name) {
  for (const auto& e : kCatalogue)
    if (name.find(e.name) != std::string_view::npos) return e.description;
  return "Дополнительные данные";
}

// If an uncatalogued X, then kMonthlyTrend, then kOverall were stored, the result is kOverall,
// kMonthlyTrend, X: the first pass follows the catalogue, the second appends what it lacks.
std::vector<std::string> presentation_order(const ResultsStorage& storage) {
  std::vector<std::string> order;
  for (const auto& name : sheet_order())
    if (storage.contains(name)) order.push_back(name);
  for (const auto& name : storage.names()) {
    bool in_catalogue = false;
    for (const auto& c : sheet_order()) in_catalogue = in_catalogue || c == name;
    if (!in_catalogue) order.push_back(name);
  }
  return order;
}

}  // namespace trelmor::analysis
