// The workbench session as the window and the batch runner drive it: loads, refused runs,
// the data repair, the dashboard's filter sequence and reset, and loading after a run.
#include "desktop/workbench/workbench_session.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "desktop/cli/dashboard_json.h"
#include "tests/support/files.h"

namespace trelmor::workbench {
namespace {

using dashboard::FilterSelection;
using test_support::ScratchFolder;
using test_support::write_bytes;

constexpr const char* kSales =
    "Дата,Категория,Регион,Товар,Цена,Количество,Сумма\n"
    "2024-01-05,Напитки,Север,Чай,10,3,30\n"
    "2024-01-20,Напитки,Юг,Кофе,20,1,20\n"
    "2024-02-03,Еда,Север,Хлеб,5,4,20\n"
    "2024-02-17,Еда,Юг,Сыр,30,2,60\n"
    "2024-03-09,Напитки,Север,Чай,10,5,50\n"
    "2024-03-28,Еда,Юг,Хлеб,5,6,30\n";

analysis::AnalysisRequest sum_request() {
  analysis::AnalysisRequest request;
  request.roles.category = "Категория";
  request.roles.second_category = "Регион";
  request.roles.product = "Товар";
  request.roles.date = "Дата";
  request.roles.sales_or_price = "Сумма";
  return request;
}

double sales_total(const Table& table) {
  double total = 0;
  const Column& sales = table.column("Продажи");
  for (size_t i = 0; i < sales.size(); ++i) total += sales.number_at(i);
  return total;
}

// A session that loaded the sales table, ran the analysis and built the dashboard as the
// window does at a run's end.
struct RunSession {
  explicit RunSession(const std::string& csv = kSales) {
    write_bytes(folder.path() / "sales.csv", csv);
    session.load(folder.path() / "sales.csv");
    const auto result = session.run(sum_request(), [](const std::string&) {});
    const auto& outcome = std::get<analysis::AnalysisOutcome>(result);
    if (!outcome.completed) throw std::runtime_error("the run stopped: " + outcome.failure);
    session.build_dashboard(outcome.roles);
    session.dashboard_pages(outcome.statistics);
    session.refresh_side_panel();
  }
  ScratchFolder folder;
  WorkbenchSession session;
};

FilterSelection selection(std::string from, std::vector<std::string> categories,
                          std::optional<std::string> product = std::nullopt) {
  FilterSelection s;
  s.date_from = std::move(from);
  for (const std::string& c : categories) s.categories.push_back(Cell(c));
  if (product) s.product = Cell(*product);
  return s;
}

// The pages as the batch runner writes them, so equal texts mean equal figures.
std::string pages_text(const dashboard::DashboardPages& pages) {
  cli::DashboardDocument d;
  d.pages = pages;
  return cli::dashboard_json_text(cli::dashboard_json(d));
}

TEST(WorkbenchSession, FailedLoadKeepsTheWorkingTable) {
  ScratchFolder folder;
  write_bytes(folder.path() / "good.csv", kSales);
  write_bytes(folder.path() / "bad.csv", "a,b\n1,\xff\n");
  WorkbenchSession session;
  session.load(folder.path() / "good.csv");
  EXPECT_THROW(session.load(folder.path() / "bad.csv"), std::exception);
  ASSERT_NE(session.working_table(), nullptr);
  EXPECT_EQ(session.working_table()->row_count(), 6u);
  EXPECT_TRUE(session.working_table()->has_column("Сумма"));
}

TEST(WorkbenchSession, RefusedRunKeepsTheLastResults) {
  RunSession r;
  const std::vector<std::string> names = r.session.results().names();
  analysis::AnalysisRequest calc = sum_request();
  calc.mode = analysis::CalcMode::Calc;
  calc.roles.sales_or_price = "Цена";  // no quantity picked
  const auto result = r.session.run(calc, [](const std::string&) {});
  EXPECT_TRUE(std::holds_alternative<analysis::ValidationRefusal>(result));
  EXPECT_EQ(r.session.results().names(), names);
  EXPECT_FALSE(names.empty());
}

// One session running a whole sequence of filter actions (with its cache and the narrowed
// tables it lets go of) leaves what a fresh session leaves after only the last action.
TEST(WorkbenchSession, FilterSequenceEqualsEachActionOnAFreshRun) {
  const std::vector<FilterSelection> sequence = {
      selection("", {"Напитки"}),
      selection("2024-02-01", {}),
      selection("", {}),
      selection("2024-02-01", {"Еда"}, "Хлеб"),
      selection("", {"Напитки", "Еда"}),
  };
  RunSession one;
  for (size_t i = 0; i < sequence.size(); ++i) {
    SCOPED_TRACE("action " + std::to_string(i));
    const auto action = one.session.apply_filters(sequence[i]);
    ASSERT_TRUE(action.has_value());
    RunSession fresh;
    const auto expected = fresh.session.apply_filters(sequence[i]);
    ASSERT_TRUE(action->pages && expected->pages);
    EXPECT_EQ(pages_text(*action->pages), pages_text(*expected->pages));
    EXPECT_EQ(one.session.working_table()->row_count(), fresh.session.working_table()->row_count());
    EXPECT_EQ(sales_total(*one.session.working_table()),
              sales_total(*fresh.session.working_table()));
    EXPECT_EQ(one.session.side_panel_key(), fresh.session.side_panel_key());
  }
}

TEST(WorkbenchSession, ResetBringsBackTheWholeSnapshotAndClearsTheSelection) {
  RunSession r;
  r.session.apply_filters(selection("2024-02-01", {"Еда"}, "Хлеб"));
  ASSERT_EQ(r.session.working_table()->row_count(), 2u);
  FilterSelection s = selection("2024-02-01", {"Еда"}, "Хлеб");
  const auto reset = r.session.reset_filters(s);
  ASSERT_TRUE(reset.has_value());
  EXPECT_EQ(r.session.working_table()->row_count(), 6u);
  EXPECT_EQ(sales_total(*r.session.working_table()), 210.0);
  EXPECT_TRUE(s.date_from.empty());
  EXPECT_TRUE(s.categories.empty());
  EXPECT_FALSE(s.product.has_value());
  // The product write ran the filter action with the categories still selected.
  ASSERT_TRUE(reset->product_write.has_value());
  ASSERT_TRUE(reset->product_write->stats.has_value());
  EXPECT_EQ(reset->product_write->stats->total_sales, 110.0);
  // The reset ends with the side panel over the whole snapshot, not the product write's rows.
  EXPECT_FALSE(reset->side_panel_failure);
  ASSERT_TRUE(reset->side_panel.has_value());
  ASSERT_TRUE(r.session.side_panel_key().has_value());
  EXPECT_EQ(r.session.side_panel_key()->rows, 6u);
  EXPECT_EQ(r.session.side_panel_key()->total_sales, 210.0);
}

TEST(WorkbenchSession, LoadAfterARunTurnsTheFiltersOffUntilTheNextRun) {
  RunSession r;
  const std::vector<std::string> names = r.session.results().names();
  write_bytes(r.folder.path() / "other.csv", "Сумма,Товар\n1,a\n2,b\n");
  r.session.load(r.folder.path() / "other.csv");
  EXPECT_TRUE(r.session.filters_off());
  FilterSelection s = selection("", {"Еда"});
  EXPECT_FALSE(r.session.apply_filters(s).has_value());
  EXPECT_FALSE(r.session.reset_filters(s).has_value());
  // Neither the new table nor the last run's results were touched.
  EXPECT_EQ(r.session.working_table()->row_count(), 2u);
  EXPECT_EQ(r.session.results().names(), names);
  EXPECT_EQ(s.categories.size(), 1u);

  // The results on screen are the first table's until the next run.
  EXPECT_TRUE(r.session.results_from_another_table());
  EXPECT_EQ(r.session.results_table_name(), "sales.csv");
  EXPECT_EQ(r.session.table_name(), "other.csv");

  analysis::AnalysisRequest request;
  request.roles.product = "Товар";
  request.roles.sales_or_price = "Сумма";
  const analysis::RunResult run = r.session.run(request, [](const std::string&) {});
  const auto& outcome = std::get<analysis::AnalysisOutcome>(run);
  r.session.build_dashboard(outcome.roles);
  EXPECT_FALSE(r.session.filters_off());
  EXPECT_TRUE(r.session.apply_filters(FilterSelection{}).has_value());
  EXPECT_FALSE(r.session.results_from_another_table());
  EXPECT_EQ(r.session.results_table_name(), "other.csv");
}

// The data check counts the chosen date column's texts that do not read as dates, which the
// run would turn into missing dates and the dashboard leave out.
TEST(WorkbenchSession, DataCheckCountsTextsThatAreNoDates) {
  ScratchFolder folder;
  write_bytes(folder.path() / "dates.csv",
              "Дата,Сумма\n2024-01-05,1\nвчера,2\n,3\n2024-13-45,4\n05.02.2024,5\n");
  WorkbenchSession session;
  session.load(folder.path() / "dates.csv");
  struct Case {
    const char* date_column;
    const char* date_status;
  };
  const Case cases[] = {
      {"Дата", "❌ Не даты: 2, есть ошибки"},  // "вчера" and 2024-13-45; the empty cell is missing
      {"", "❌ ОШИБКИ"},                       // no date chosen: only the missing cell
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date_column);
    const std::string report = session.column_report(c.date_column);
    const size_t start = report.find("\nДата") + 1;
    const std::string date_line = report.substr(start, report.find('\n', start) - start);
    EXPECT_TRUE(date_line.ends_with(std::string("| ") + c.date_status)) << date_line;
  }
  const std::vector<ColumnCheck> checks = check_columns(*session.working_table(), "Дата");
  EXPECT_EQ(checks[0].unreadable_dates, 2u);
  EXPECT_EQ(checks[0].missing, 1u);
  EXPECT_EQ(checks[1].unreadable_dates, 0u);
}

TEST(WorkbenchSession, RepairChangesTheWorkingTableOnly) {
  ScratchFolder folder;
  write_bytes(folder.path() / "holes.csv", "Товар,Сумма\na,-5\nb,\nc,7\n");
  WorkbenchSession session;
  EXPECT_EQ(session.repair(MissingRepair::Zero, NegativeRepair::Abs), 0u);  // nothing loaded
  session.load(folder.path() / "holes.csv");
  EXPECT_NE(session.column_report().find("Сумма"), std::string::npos);
  EXPECT_EQ(session.repair(MissingRepair::Drop, NegativeRepair::Zero), 1u);
  EXPECT_EQ(session.working_table()->row_count(), 2u);
  EXPECT_TRUE(session.results().empty());
  EXPECT_EQ(session.dashboard(), nullptr);
}

}  // namespace
}  // namespace trelmor::workbench
