#include "desktop/analysis/results_storage.h"

#include <stdexcept>
#include <utility>

namespace trelmor::analysis {

namespace {

struct CatalogueEntry {
  const char* name;
  const char* description;
};

constexpr CatalogueEntry kCatalogue[] = {
    {"Общие_показатели", "Общая статистика по всем данным"},
    {"Метрики_по_категориям", "Детальная статистика по категориям"},
    {"Метрики_по_категории_2", "Статистика по дополнительной категории"},
    {"Метрики_по_продуктам", "Детальная статистика по продуктам"},
    {"TOP_5_Категории_Продажи", "Топ-5 категорий по продажам"},
    {"TOP_5_Продукты_Продажи", "Топ-5 продуктов по продажам"},
    {"BOTTOM_5_Продукты_Продажи", "Худшие 5 продуктов по продажам"},
    {"TOP_5_Категории_Прибыль", "Топ-5 категорий по прибыли"},
    {"TOP_5_Продукты_Прибыль", "Топ-5 продуктов по прибыли"},
    {"ABC_XYZ_Продукты_Детально", "ABC-XYZ анализ продуктов (детально)"},
    {"ABC_XYZ_Продукты_Статистика", "ABC-XYZ анализ продуктов (статистика)"},
    {"ABC_XYZ_Категории", "ABC-XYZ анализ по категориям"},
    {"Динамика_по_месяцам", "Динамика продаж по месяцам"},
    {"Динамика_по_годам", "Динамика продаж по годам"},
    {"Сезонность_по_месяцам", "Сезонность продаж по месяцам"},
    {"Сезонность_детально", "Детальный анализ сезонности"},
    {"Сезонность_по_годам_и_месяцам", "Сезонность по годам и месяцам"},
    {"Эластичность_спроса_детально", "Эластичность спроса по товарам/категориям"},
    {"Эластичность_спроса_сводка", "Сводная статистика по эластичности"},
    {"Корреляция_цена_количество", "Корреляция между ценой и количеством"},
    {"Прогноз_по_категориям_30дней", "Прогноз продаж по категориям на 30 дней"},
    {"Прогноз_по_продуктам_Топ20_30дней", "Прогноз продаж по топ-20 продуктам"},
};

}  // namespace

void ResultsStorage::store(const std::string& name, Table table) {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) {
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

const Table& ResultsStorage::get(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return tables_[i];
  throw std::out_of_range("no result table named \"" + std::string(name) + "\"");
}

const std::vector<std::string>& sheet_order() {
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
