// Writes the workbooks that check_report_workbooks.py reads back with an independent reader:
//   report-cases OUTDIR  ->  OUTDIR/styled.xlsx, plain.xlsx, fallback.xlsx, charts.xlsx
#include <cmath>
#include <iostream>
#include <limits>
#include <string>

#include "desktop/report/plain_report.h"
#include "desktop/report/report_export.h"
#include "desktop/report/styled_report.h"

namespace {

using namespace trelmor;

// NaN marks a gap in the float columns below, while infinity is present but not finite. A numeric
// workbook cell can hold neither.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A null pointer becomes a missing cell. It has to be tested first, because building a std::string
// from null is undefined. The texts are copied here, so a pointer into a temporary, as in
// product_metrics(), only has to last until the call returns.
Column texts(std::initializer_list<const char*> values) {
  std::vector<std::optional<std::string>> cells;
  for (const char* v : values) cells.push_back(v ? std::optional<std::string>(v) : std::nullopt);
  return Column::texts(cells);
}

Table product_metrics() {
  Table t;
  // The 60-character name makes column A as wide as a column gets.
  t.set_column("Товар", texts({"Чай", std::string(60, 'x').c_str(), nullptr, "Кофе", "Сок"}));
  // The values sit just below and exactly at one thousand, then go negative, missing and infinite,
  // so one column meets several number cases.
  t.set_column("Суммарные_Продажи", Column::float64s({999.99, 1000, -1000, kMissing, kInf}));
  // The second list holds one flag per row. Only the fifth row, whose value is 5, is flagged.
  t.set_column("N", Column::int64s({1, 2, 3, 4, 5}, {0, 0, 0, 0, 1}));
  // The dates include a leap day with a time of 13:45 and a day just before 1900, where the
  // default Excel calendar starts. The flagged rows, third and fifth, carry 0 as filler.
  t.set_column("Дата", Column::datetimes({make_date(2024, 1, 31).micros,
                                          make_datetime({{2024, 2, 29}, 13, 45, 0, 0}).micros, 0,
                                          make_date(1899, 12, 31).micros, 0},
                                         {0, 0, 1, 0, 1}));
  return t;
}

Table overall() {
  Table t;
  t.set_column("Показатель", texts({"Количество", "Выручка", "Период", "Пусто"}));
  // One column mixes an integer, a fraction, a text and an empty cell, so no single type fits it.
  t.set_column("Значение",
               Column::mixed({Cell{int64_t{150}}, Cell{1234.5}, Cell{std::string("x")}, Cell{}}));
  return t;
}

Table yearly() {
  Table t;
  t.set_column("Месяц", Column::int64s({1, 2}));
  // The year headings are numeric column names, unlike the text heading of the first column.
  t.set_column(ColumnName::numeric(2023), Column::float64s({1500.5, 12.25}));
  t.set_column(ColumnName::numeric(2024), Column::float64s({kMissing, 999.5}));
  return t;
}

// No rows, yet each column keeps its heading and type.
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

// Repeats each value in a block: {"a", "b"} with repeat 2 gives a, a, b, b. Unlike texts(), it
// must not be given a null pointer.
Column labels(std::initializer_list<const char*> values, size_t repeat) {
  std::vector<std::optional<std::string>> cells;
  for (const char* v : values)
    for (size_t i = 0; i < repeat; ++i) cells.emplace_back(v);
  return Column::texts(cells);
}

// Rising values without repeats, so a swapped or shifted row shows up: counting(3, 1500) gives
// 1500, 1501, 1502.
std::vector<double> counting(size_t rows, double from) {
  std::vector<double> values(rows);
  for (size_t r = 0; r < rows; ++r) values[r] = from + static_cast<double>(r);
  return values;
}

Table category_metrics(size_t rows) {
  std::vector<std::optional<std::string>> names;
  for (size_t r = 0; r < rows; ++r) names.emplace_back("Категория " + std::to_string(r + 1));
  Table t;
  t.set_column("Категория", Column::texts(names));
  t.set_column("Суммарные_Продажи", Column::float64s(counting(rows, 1500)));
  t.set_column("Средние_Продажи", Column::float64s(counting(rows, 15)));
  return t;
}

Table abc_summary() {
  Table t;
  t.set_column("ABC_XYZ", texts({"AX", "BY", "CZ"}));
  t.set_column("Кол_во_товаров", Column::int64s({2, 5, 11}));
  // The sales add up to 100000, so the shares in the next column are 80, 15 and 5 percent.
  t.set_column("Суммарные_Продажи", Column::float64s({80000, 15000, 5000}));
  t.set_column("Доля_в_выручке", Column::float64s({80, 15, 5}));
  t.set_column("Интерпретация", texts({"Ключевые стабильные", "Средние", "Редкие"}));
  return t;
}

Table monthly() {
  Table t;
  t.set_column("Дата",
               Column::datetimes({make_date(2024, 1, 31).micros, make_date(2024, 2, 29).micros,
                                  make_date(2024, 3, 31).micros, make_date(2024, 4, 30).micros}));
  t.set_column("Продажи", Column::float64s({100, 200, 150, 250}));
  // Change against the month before: 150 after 200 gives -25, and 250 after 150 gives 66.67. The
  // first month has nothing to compare with and stays missing.
  t.set_column("Темп_роста_%", Column::float64s({kMissing, 100, -25, 66.67}));
  // Mean of up to three months ending at this one, shorter at the start: (100 + 200) / 2 = 150,
  // and later (200 + 150 + 250) / 3 = 200.
  t.set_column("SMA_3", Column::float64s({100, 150, 150, 200}));
  return t;
}

Table one_year() {
  Table t;
  t.set_column("Год", Column::int64s({2024}));
  t.set_column("Продажи", Column::float64s({700}));
  return t;
}

// `keys` keys of `days` forecast days each.
Table forecast_of(const char* key_column, std::initializer_list<const char*> keys, size_t days) {
  Table t;
  t.set_column(key_column, labels(keys, days));
  // The loops follow the block order of labels(), so day d of key k lands on row k * days + d.
  // With two keys of three days, row 3 is the second key on 1 January again, while the forecast
  // values keep counting across keys.
  std::vector<int64_t> dates;
  for (size_t k = 0; k < keys.size(); ++k)
    for (size_t d = 0; d < days; ++d)
      dates.push_back(make_date(2025, 1, 1).micros + static_cast<int64_t>(d) * kMicrosPerDay);
  t.set_column("Дата", Column::datetimes(dates));
  t.set_column("Прогноз_Продажи", Column::float64s(counting(keys.size() * days, 10)));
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
    // This name and the one ending in B differ only in their 37th character, beyond the 31 that
    // Excel allows for a sheet name, so plain cutting would make them collide.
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
    // Uses the same storage as plain.xlsx, so the two workbooks start from identical tables.
    report::export_report(plain, out / "fallback.xlsx", report::ReportCapabilities{false});

    analysis::ResultsStorage charts;
    charts.store("Метрики_по_категориям", category_metrics(3));
    charts.store("Метрики_по_категории_2", category_metrics(51));  // too many bars
    charts.store("ABC_XYZ_Продукты_Статистика", abc_summary());
    charts.store("Динамика_по_месяцам", monthly());
    charts.store("Динамика_по_годам", one_year());  // a single point
    charts.store("Прогноз_по_категориям_30дней", forecast_of("Категория", {"Быт", "Еда"}, 3));
    charts.store("Прогноз_по_продуктам_Топ20_30дней",
                 forecast_of("Товар", {"p1", "p2", "p3", "p4", "p5", "p6", "p7"}, 2));
    report::write_styled_report(charts, out / "charts.xlsx");
  } catch (const std::exception& e) {
    // An exception ends the run, so workbooks later in the order are not written, and the exit
    // status 1 differs from 2 for wrong usage.
    std::cerr << "report-cases: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
