/*
 * Runs the analysis on small tables and checks what it leaves behind: log lines, stored result
 * tables, columns added to the data, and the text of a refusal or failure. A run here is refused
 * before any change, completes, or breaks off at a failure with its earlier results kept. The
 * result store and the sheet catalogue are also tested by themselves. Several runs start from
 * sales_table, so a changed cell there moves the expected sums in more than one test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "desktop/analysis/results_storage.h"
#include "tests/analysis/run_helpers.h"

namespace trelmor::analysis {
namespace {

using test_support::run_logged;

// In Сумма just 10.5 and 20 are read as numbers; "x" and "1,5" with its comma count as 0, so the
// total is 30.5. The missing price in the last row also counts as 0, so price times quantity gives
// 2, 6, 12 and 0.
Table sales_table() {
  Table t;
  t.set_column("Товар", Column::texts({{"b"}, {"a"}, {"b"}, std::nullopt}));
  t.set_column("Сумма", Column::texts({{"10.5"}, {"x"}, {"20"}, {"1,5"}}));
  t.set_column("Цена", Column::float64s({2.0, 3.0, 4.0, NAN}));
  t.set_column("Кол", Column::int64s({1, 2, 3, 4}));
  t.set_column("Себест", Column::float64s({1.0, 1.0, 1.0, 1.0}));
  return t;
}

// A longer name can still find its text: the one ending in _старые gets the description of the
// product statistics. A name unlike those of the catalogue gets the general text.
TEST(SheetDescriptions, CatalogueNamesAndContainment) {
  struct Case {
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {"Общие_показатели", "Общая статистика по всем данным"},
      {"Прогноз_по_продуктам_Топ20_30дней", "Прогноз продаж по топ-20 продуктам"},
      {"Сезонность_по_годам_и_месяцам", "Сезонность по годам и месяцам"},
      {"Метрики_по_продуктам_старые", "Детальная статистика по продуктам"},
      {"Что-то другое", "Дополнительные данные"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(get_single_sheet_description(c.name), c.description) << c.name;
  // The set drops repeats, so two names sharing a text, say because one contains the other, would
  // leave fewer than 22.
  std::set<std::string> descriptions;
  for (const auto& name : sheet_order()) descriptions.insert(get_single_sheet_description(name));
  EXPECT_EQ(sheet_order().size(), 22u);
  EXPECT_EQ(descriptions.size(), 22u) << "every catalogue name has its own description";
}

TEST(ResultsStorage, ReplacingKeepsPlaceAndPresentationPutsCatalogueFirst) {
  ResultsStorage s;
  s.store("extra", Table{});
  s.store("Метрики_по_продуктам", Table{});
  s.store("Общие_показатели", Table{});
  Table one;
  one.set_column("x", Column::int64s({1}));
  s.store("extra", one);
  EXPECT_EQ(s.names(),
            (std::vector<std::string>{"extra", "Метрики_по_продуктам", "Общие_показатели"}));
  // The table first stored as extra had no rows, so a count of 1 shows that the second one took
  // its place.
  EXPECT_EQ(s.get("extra").row_count(), 1u);
  EXPECT_EQ(presentation_order(s),
            (std::vector<std::string>{"Общие_показатели", "Метрики_по_продуктам", "extra"}));
}

TEST(AnalysisRun, ValidationRefusalsChangeNothing) {
  AnalysisRequest sum_without_sales;
  AnalysisRequest calc_without_qty;
  calc_without_qty.mode = CalcMode::Calc;
  calc_without_qty.roles.sales_or_price = "Цена";

  std::vector<std::string> log;
  // One log serves all three runs, so a single check at the end shows that none of them wrote a
  // line.
  auto sink = [&](const std::string& l) { log.push_back(l); };
  // This request lacks a sales column as well, yet the refusal speaks of the data: the table is
  // checked before the roles.
  auto none = run_analysis(nullptr, sum_without_sales, sink);
  EXPECT_EQ(std::get<ValidationRefusal>(none).title, "Нет данных");
  EXPECT_EQ(std::get<ValidationRefusal>(none).text, "Загрузите файл.");

  Table df = sales_table();
  // std::get throws if the result is not a refusal, so a run that went ahead fails the test here.
  auto sum = run_analysis(&df, sum_without_sales, sink);
  EXPECT_EQ(std::get<ValidationRefusal>(sum).text, "Выберите колонку с суммой продаж");
  auto calc = run_analysis(&df, calc_without_qty, sink);
  EXPECT_EQ(std::get<ValidationRefusal>(calc).title, "Ошибка");
  EXPECT_EQ(std::get<ValidationRefusal>(calc).text, "Выберите колонки Цены и Количества");
  EXPECT_TRUE(log.empty());
  // A run that goes ahead adds columns such as Продажи to the table it is given, so an unchanged
  // count shows that the refused ones stopped before that.
  EXPECT_EQ(df.column_count(), sales_table().column_count());
}

TEST(AnalysisRun, SumModeCoercesSalesAndReportsOverallIndicators) {
  AnalysisRequest r;
  r.roles.sales_or_price = "Сумма";
  r.roles.cost = "Себест";
  auto run = run_logged(sales_table(), r);
  ASSERT_TRUE(run.outcome().completed);
  EXPECT_EQ(run.log.front(), "🚀 Запуск расширенного анализа...");
  EXPECT_EQ(run.log[1], "📊 Использована колонка суммы: Сумма");
  EXPECT_EQ(run.log[2], "💰 Общий объём продаж: 30.50");
  EXPECT_EQ(run.log[3], "💵 Рассчитана прибыль и маржа");
  EXPECT_EQ(run.log.back(), "✅ Анализ завершён! Все данные готовы для экспорта.");

  const Column& sales = run.df.column("Продажи");
  EXPECT_EQ(sales.float64_values(), (std::vector<double>{10.5, 0, 20, 0}));
  // The second row sells 0 at a cost of 1: the profit is -1, and the margin is set to 0 where
  // dividing by the sales would give no finite number.
  EXPECT_EQ(run.df.column("Маржа_%").float64_values()[1], 0.0) << "zero sales give margin 0";
  EXPECT_EQ(run.df.column("Прибыль").float64_values()[1], -1.0);

  // The rows coerced to 0 still count: 30.5 over 4 rows is 7.625, and 30.5 less the costs of 4 is
  // 26.5. Profit adds two rows here and the coefficient of variation one, on top of the three left
  // in the next test.
  const Table& overall = run.table("Общие_показатели");
  ASSERT_EQ(overall.row_count(), 6u);
  EXPECT_EQ(overall.column("Показатель").text_at(3), "Общая прибыль");
  const auto& v = overall.column("Значение").float64_values();
  EXPECT_DOUBLE_EQ(v[0], 30.5);
  EXPECT_DOUBLE_EQ(v[1], 4);
  EXPECT_DOUBLE_EQ(v[2], 7.625);
  EXPECT_DOUBLE_EQ(v[3], 26.5);
  EXPECT_EQ(overall.column("Показатель").text_at(5), "Коэффициент вариации (общий)");
}

TEST(AnalysisRun, CalcModeMultipliesPriceAndQuantity) {
  AnalysisRequest r;
  r.mode = CalcMode::Calc;
  r.roles.sales_or_price = "Цена";
  r.roles.quantity = "Кол";
  r.roles.cost = "Себест";
  // The cost column stays chosen, so it is the unticked option that must keep the profit out.
  r.options.set(AnalysisOption::Finance, false);
  r.options.set(AnalysisOption::VariationCoefficient, false);
  auto run = run_logged(sales_table(), r);
  EXPECT_EQ(run.log[1], "📊 Продажи рассчитаны: Цена × Кол");
  EXPECT_EQ(run.df.column("Продажи").float64_values(), (std::vector<double>{2, 6, 12, 0}));
  EXPECT_FALSE(run.df.has_column("Прибыль")) << "finance off: no profit";
  EXPECT_EQ(run.table("Общие_показатели").row_count(), 3u);
}

TEST(AnalysisRun, SingleRowAndEmptyTableCoefficientOfVariation) {
  AnalysisRequest r;
  r.roles.sales_or_price = "s";
  Table one;
  one.set_column("s", Column::float64s({5.0}));
  auto single = run_logged(one, r);
  // A sample deviation needs two values, so the coefficient is missing, not 0. It stands at index
  // 3 instead of 5 because without a cost there are no profit rows before it.
  EXPECT_TRUE(single.table("Общие_показатели").column("Значение").is_missing(3));

  // A table without rows has nothing to analyse: the run is refused, not reported as done.
  Table empty;
  empty.set_column("s", Column::float64s({}));
  auto none = run_logged(empty, r);
  EXPECT_EQ(std::get<ValidationRefusal>(none.result).title, "Нет данных");
  EXPECT_TRUE(none.log.empty());
}

// A run whose sales measure could hold nothing but zeros, or that has no rows, is refused
// before it changes anything; a column with at least one number runs.
TEST(AnalysisRun, RunsThatCouldComputeNothingAreRefused) {
  struct Case {
    const char* what;
    CalcMode mode;
    const char* sales_or_price;
    const char* quantity;
    bool empty_table;
    const char* refusal;  // a part of the refusal's text; nullptr: the run starts
  };
  // Сумма is accepted because 10.5 and 20 can be read, although its other two cells cannot.
  // Date-times are refused as a measure even though none of their cells is missing.
  const Case cases[] = {
      {"text sales column", CalcMode::Sum, "Товар", "", false, "колонке 'Товар' нет ни одного"},
      {"all-missing price", CalcMode::Calc, "Пусто", "Кол", false, "колонке цены 'Пусто'"},
      {"text quantity", CalcMode::Calc, "Цена", "Товар", false, "колонке количества 'Товар'"},
      {"date-time sales", CalcMode::Sum, "Дата", "", false, "колонке 'Дата' нет ни одного"},
      {"no rows", CalcMode::Sum, "Сумма", "", true, "нет ни одной строки"},
      {"one number among texts", CalcMode::Sum, "Сумма", "", false, nullptr},
      {"true/false as 1 and 0", CalcMode::Sum, "Флаг", "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t = sales_table();
    t.set_column("Пусто", Column::all_missing(t.row_count()));
    t.set_column("Дата", Column::datetimes({0, 86'400'000'000, 0, 0}));
    t.set_column("Флаг", Column::bools({1, 0, 1, 0}));
    // Taking an empty list of rows keeps the columns, so the refusal is about the rows and not
    // about a column that cannot be found.
    if (c.empty_table) t = t.take_rows(std::span<const uint32_t>{});
    // t is moved into the run below, so the state before it has to be copied here.
    const Table before = t;
    AnalysisRequest r;
    r.mode = c.mode;
    r.roles.sales_or_price = c.sales_or_price;
    r.roles.quantity = c.quantity;
    const auto run = run_logged(std::move(t), r);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(run.outcome().completed);
      continue;
    }
    const auto& refusal = std::get<ValidationRefusal>(run.result);
    EXPECT_NE(refusal.text.find(c.refusal), std::string::npos) << refusal.text;
    // Asked on its own, validate_request must give the same text as the run, so a caller can check
    // beforehand and show the same message.
    EXPECT_EQ(validate_request(&before, r)->text, refusal.text);
    EXPECT_TRUE(run.log.empty());
    EXPECT_EQ(run.df.column_count(), before.column_count());
  }
}

// Every ticked option that cannot run with the chosen roles and mode is named in one line
// per group, where the group would have run.
TEST(AnalysisRun, TickedAnalysesThatCannotRunAreNamed) {
  const std::string no_cost =
      "ℹ Колонка 'Себестоимость' не выбрана — пропущено: «Расчёт прибыли и маржи», «TOP-5 по "
      "прибыли», «TOP-5 по марже»";
  const std::string no_date =
      "ℹ Колонка 'Дата' не выбрана — пропущено: «Динамика по времени», «Месячный анализ "
      "сезонности», «Прогноз продаж на 30 дней вперед»";
  const std::string sum_mode =
      "ℹ Колонки цены и количества не выбраны (режим «Есть колонка Сумма») — пропущено: "
      "«Эластичность спроса», «Корреляция цена-колво»";
  struct Case {
    const char* what;
    CalcMode mode;
    const char* cost;
    // Options to untick; the others stay ticked by default.
    std::vector<AnalysisOption> off;
    std::vector<std::string> lines;
  };
  using enum AnalysisOption;
  // The reason named depends on what blocks the option: the two TOP-5 lists stand under the
  // missing cost column, but once a cost is chosen and finance is off they stand under the
  // unticked profit step. An unticked option is not listed, and a group with nothing left to list
  // has no line.
  const Case cases[] = {
      {"sum mode, nothing optional chosen", CalcMode::Sum, "", {}, {no_cost, no_date, sum_mode}},
      {"only the unticked are left out",
       CalcMode::Sum,
       "",
       {Finance, TopBottomMargin, Seasonality, Forecast, Correlation},
       {"ℹ Колонка 'Себестоимость' не выбрана — пропущено: «TOP-5 по прибыли»",
        "ℹ Колонка 'Дата' не выбрана — пропущено: «Динамика по времени»",
        "ℹ Колонки цены и количества не выбраны (режим «Есть колонка Сумма») — пропущено: "
        "«Эластичность спроса»"}},
      {"cost chosen, finance off",
       CalcMode::Calc,
       "Себест",
       {Finance, TimeTrends, Seasonality, Forecast},
       {"ℹ Расчёт прибыли и маржи выключен — пропущено: «TOP-5 по прибыли», «TOP-5 по марже»"}},
      {"nothing ticked that could not run",
       CalcMode::Calc,
       "Себест",
       {TimeTrends, Seasonality, Forecast},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnalysisRequest r;
    r.mode = c.mode;
    r.roles.product = "Товар";
    r.roles.sales_or_price = c.mode == CalcMode::Sum ? "Сумма" : "Цена";
    // Set in sum mode too, where the price steps are still reported as skipped: the mode decides,
    // not this role.
    r.roles.quantity = "Кол";
    r.roles.cost = c.cost;
    for (AnalysisOption option : c.off) r.options.set(option, false);
    const auto run = run_logged(sales_table(), r);
    ASSERT_TRUE(run.outcome().completed);
    std::vector<std::string> skipped;
    for (const std::string& line : run.log)
      if (line.find("— пропущено:") != std::string::npos) skipped.push_back(line);
    EXPECT_EQ(skipped, c.lines);
  }
  // Where the lines stand: the profit line in place of "💵 …", before the product lines.
  AnalysisRequest r;
  r.roles.product = "Товар";
  r.roles.sales_or_price = "Сумма";
  const auto run = run_logged(sales_table(), r);
  EXPECT_EQ(run.log[3], no_cost);
  // An absent line gets the log's size as its position. If no_date is absent, the comparison below
  // fails; if sum_mode is absent, that one may pass, but the check of its distance to the end
  // fails.
  const auto at = [&](const std::string& line) {
    return std::find(run.log.begin(), run.log.end(), line) - run.log.begin();
  };
  EXPECT_LT(at(no_date), at(sum_mode));
  // Nothing of the price steps or the forecast runs, so only the closing line follows.
  EXPECT_EQ(at(sum_mode) + 2, static_cast<long>(run.log.size()));
}

// The elasticity and correlation steps may be computed alongside the statistics steps, but a
// failure in an earlier, unguarded step still ends the run before them: nothing of theirs is
// logged or stored, while everything before the failure is.
TEST(AnalysisRun, FailureInAStatisticsStepEndsTheRunBeforeThePriceSteps) {
  // Each case gives a key column a name that the statistics tables use for a column of their own.
  // In the first the product step fails and nothing is stored; in the second the product table is
  // stored before the category step fails.
  struct Case {
    const char* product;   // the product column's name
    const char* category;  // the category column's name
    std::vector<std::string> stored;
    std::vector<std::string> log;
  };
  const std::string start = "🚀 Запуск расширенного анализа...";
  const std::string measure = "📊 Продажи рассчитаны: Цена × Кол";
  // Price times quantity over the six rows: 6 + 10 + 12 + 12 + 10 + 6 = 56.
  const std::string total = "💰 Общий объём продаж: 56.00";
  const std::string no_cost =
      "ℹ Колонка 'Себестоимость' не выбрана — пропущено: «Расчёт прибыли и маржи», «TOP-5 по "
      "прибыли», «TOP-5 по марже»";
  const Case cases[] = {
      {"Суммарные_Продажи", "Кат", {}, {start, measure, total, no_cost}},
      {"Товар", "StdDev", {"Метрики_по_продуктам"}, {start, measure, total, no_cost}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " / " + c.category);
    Table t;
    t.set_column(c.product, Column::texts({{"a"}, {"a"}, {"a"}, {"a"}, {"a"}, {"a"}}));
    t.set_column(c.category, Column::texts({{"k"}, {"k"}, {"k"}, {"k"}, {"k"}, {"k"}}));
    t.set_column("Цена", Column::float64s({1, 2, 3, 4, 5, 6}));
    t.set_column("Кол", Column::int64s({6, 5, 4, 3, 2, 1}));
    AnalysisRequest r;
    r.mode = CalcMode::Calc;
    r.roles.product = c.product;
    r.roles.category = c.category;
    r.roles.sales_or_price = "Цена";
    r.roles.quantity = "Кол";
    r.options.set(AnalysisOption::VariationCoefficient, false);
    const auto run = run_logged(std::move(t), r);
    EXPECT_FALSE(run.outcome().failure.empty());
    EXPECT_FALSE(run.outcome().completed);
    EXPECT_EQ(run.outcome().storage.names(), c.stored);
    // Compared whole, so a single line from the price steps, or the closing line of a completed
    // run, would fail the test.
    EXPECT_EQ(run.log, c.log);
  }
}

}  // namespace
}  // namespace trelmor::analysis
