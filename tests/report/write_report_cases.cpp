// Writes the workbooks that check_report_workbooks.py reads back with an independent reader:
//   report-cases OUTDIR  ->  OUTDIR/styled.xlsx, plain.xlsx, fallback.xlsx
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "desktop/report/plain_report.h"
#include "desktop/report/report_export.h"
#include "desktop/report/styled_report.h"

namespace {

using namespace trelmor;

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

Column texts(std::initializer_list<const char*> values) {
  std::vector<std::optional<std::string>> cells;
  for (const char* v : values) cells.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  return Column::texts(cells);
}

Table product_metrics() {
  Table t;
  // The 60-character name makes column A as wide as a column gets.
  t.set_column("Товар", texts({"Чай", std::string(60, 'x').c_str(), nullptr, "Кофе", "Сок"}));
  t.set_column("Суммарные_Продажи", Column::float64s({999.99, 1000, -1000, kMissing, kInf}));
  t.set_column("N", Column::int64s({1, 2, 3, 4, 5}, {0, 0, 0, 0, 1}));
  t.set_column("Дата", Column::datetimes({make_date(2024, 1, 31).micros,
                                          make_datetime({{2024, 2, 29}, 13, 45, 0, 0}).micros, 0,
                                          make_date(1899, 12, 31).micros, 0},
                                         {0, 0, 1, 0, 1}));
  return t;
}

Table overall() {
  Table t;
  t.set_column("Показатель", texts({"Количество", "Выручка", "Период", "Пусто"}));
  t.set_column("Значение",
               Column::mixed({Cell{int64_t{150}}, Cell{1234.5}, Cell{std::string("x")}, Cell{}}));
  return t;
}

Table yearly() {
  Table t;
  t.set_column("Месяц", Column::int64s({1, 2}));
  t.set_column(ColumnName::numeric(2023), Column::float64s({1500.5, 12.25}));
  t.set_column(ColumnName::numeric(2024), Column::float64s({kMissing, 999.5}));
  return t;
}

Table empty_forecast() {
  Table t;
  t.set_column("Товар", Column::texts(std::vector<std::optional<std::string>>{}));
  t.set_column("Дата", Column::datetimes({}));
  t.set_column("Прогноз_Продажи", Column::float64s({}));
  return t;
}

Table forecast_rows() {
  Table t;
  t.set_column("Дата",
               Column::datetimes({make_date(2025, 1, 1).micros, make_date(2025, 1, 2).micros}));
  t.set_column("Прогноз_Продажи", Column::float64s({10.5, kMissing}));
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: report-cases OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  try {
    analysis::ResultsStorage styled;
    styled.store("Метрики_по_продуктам", product_metrics());
    styled.store("Своя_таблица_с_очень_длинным_именем_A", overall());
    styled.store("Общие_показатели", overall());
    styled.store("Содержание", overall());
    styled.store("Своя_таблица_с_очень_длинным_именем_B", yearly());
    styled.store("Динамика_по_годам", yearly());
    styled.store("Прогноз_по_продуктам_Топ20_30дней", empty_forecast());
    report::write_styled_report(styled, out / "styled.xlsx");

    analysis::ResultsStorage plain;
    plain.store("Динамика_по_годам", yearly());
    plain.store("Своя_таблица", product_metrics());
    plain.store("Общие_показатели", overall());
    plain.store("Прогноз_по_продуктам_Топ20_30дней", forecast_rows());
    plain.store("Метрики_по_продуктам", empty_forecast());
    report::write_plain_report(plain, out / "plain.xlsx");
    report::export_report(plain, out / "fallback.xlsx", report::ReportCapabilities{false});
  } catch (const std::exception& e) {
    std::cerr << "report-cases: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
