/*
 * Checks how a list of command-line arguments becomes an input, an analysis request and output
 * paths, and how bad lists are reported. Valid lists go straight to parse_cli_arguments and the
 * fields are inspected. Invalid lists and help requests go through run_cli as well, where the exit
 * status and the split between the two output streams matter.
 */
#include "desktop/cli/cli_arguments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "desktop/cli/run_cli.h"

namespace trelmor::cli {
namespace {

using analysis::analysis_option_table;
using analysis::CalcMode;
using ::testing::HasSubstr;

// Options and the input file may come in any order; here the file stands between two options.
TEST(CliArguments, RolesFollowTheMode) {
  const CliArguments sum = parse_cli_arguments(
      {"--cost", "Себест", "sales.csv", "--sales", "Сумма", "--category", "Кат", "--category2",
       "Кат2", "--product", "Товар", "--date", "Дата", "--json", "out.json"});
  EXPECT_EQ(sum.input, "sales.csv");
  EXPECT_EQ(sum.request.mode, CalcMode::Sum);
  const analysis::ColumnRoles& r = sum.request.roles;
  EXPECT_EQ(r.sales_or_price, "Сумма");
  // A role that was not given is an empty string, whereas an output path that was not given has no
  // value at all.
  EXPECT_EQ(r.quantity, "");
  EXPECT_EQ(r.category, "Кат");
  EXPECT_EQ(r.second_category, "Кат2");
  EXPECT_EQ(r.product, "Товар");
  EXPECT_EQ(r.date, "Дата");
  EXPECT_EQ(r.cost, "Себест");
  EXPECT_EQ(sum.json_path, "out.json");
  EXPECT_FALSE(sum.report_path.has_value());
  // Only the six options that name columns are listed, so --json is not among them. The order is
  // not that of the command line: --cost was given first, yet --category leads.
  ASSERT_EQ(sum.named_columns.size(), 6u);
  EXPECT_EQ(sum.named_columns.front().option, "--category");
  EXPECT_EQ(sum.named_columns.back().option, "--sales");
  for (const auto& info : analysis_option_table())
    EXPECT_TRUE(sum.request.options.on(info.option)) << info.key;

  const CliArguments calc =
      parse_cli_arguments({"--qty", "Кол", "--mode", "calc", "--price", "Цена", "x.xlsx"});
  EXPECT_EQ(calc.request.mode, CalcMode::Calc);
  // Both modes share this field: it holds the --sales column in sum mode and the --price column in
  // calc mode.
  EXPECT_EQ(calc.request.roles.sales_or_price, "Цена");
  EXPECT_EQ(calc.request.roles.quantity, "Кол");
  EXPECT_FALSE(calc.json_path.has_value());
}

// Naming a key twice in one list is harmless, unlike giving an option twice. All keys not listed
// stay on.
TEST(CliArguments, DisableTurnsOffExactlyTheListedOptions) {
  const CliArguments a =
      parse_cli_arguments({"in.csv", "--disable", "var_coeff,finance,var_coeff"});
  for (const auto& info : analysis_option_table())
    EXPECT_EQ(a.request.options.on(info.option), info.key != "var_coeff" && info.key != "finance")
        << info.key;
}

TEST(CliArguments, ValuesAreTakenVerbatim) {
  // A value may look like an option or hold blanks and commas: it is a column name.
  const CliArguments a =
      parse_cli_arguments({"in.csv", "--sales", "--product", "--category", " a, b "});
  EXPECT_EQ(a.request.roles.sales_or_price, "--product");
  EXPECT_EQ(a.request.roles.category, " a, b ");
  // "--product" was used up as the value of --sales, so it sets no role of its own.
  EXPECT_EQ(a.request.roles.product, "");
  // A lone "-" is a file name.
  EXPECT_EQ(parse_cli_arguments({"-"}).input, "-");
}

TEST(CliArguments, QueryTakesThePlaceOfInput) {
  // An empty connection string is libpq's environment, not a missing value.
  const CliArguments a =
      parse_cli_arguments({"--sales", "S", "--query", "SELECT 1", "--postgres", ""});
  ASSERT_TRUE(a.postgres.has_value());
  EXPECT_EQ(a.postgres->connection, "");
  EXPECT_EQ(a.postgres->sql, "SELECT 1");
  // With a query there is no input file, and the field stays empty.
  EXPECT_EQ(a.input, "");
  EXPECT_FALSE(parse_cli_arguments({"in.csv"}).postgres.has_value());
}

TEST(CliArguments, InvalidListsAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // A repeated option is refused even when both values agree, as with --mode sum. Values are
  // matched exactly, so "Calc" is not calc, and a comma at either end of a --disable list leaves
  // an empty key. The --price and --qty cases fail both with sum mode spelled out and with no mode
  // given.
  const Case cases[] = {
      {{}, "missing INPUT"},
      {{"--sales", "S"}, "missing INPUT"},
      {{"a.csv", "b.csv"}, "unexpected argument \"b.csv\""},
      {{"a.csv", "--sales"}, "--sales needs a value"},
      {{"a.csv", "--sales", ""}, "--sales needs a non-empty value"},
      {{"a.csv", "--sales", "S", "--sales", "T"}, "--sales is given twice"},
      {{"a.csv", "--mode", "sum", "--mode", "sum"}, "--mode is given twice"},
      {{"a.csv", "--frobnicate"}, "unknown option --frobnicate"},
      {{"a.csv", "--sales=S"}, "unknown option --sales=S"},
      {{"a.csv", "-x"}, "unknown option -x"},
      {{"a.csv", "--mode", "Calc"}, "--mode must be sum or calc, not \"Calc\""},
      {{"a.csv", "--disable", "finance,bogus"}, "--disable: unknown option key \"bogus\""},
      {{"a.csv", "--disable", "finance,"}, "--disable: empty option key"},
      {{"a.csv", "--disable", ",finance"}, "--disable: empty option key"},
      {{"a.csv", "--price", "P"}, "--price and --qty apply only to --mode calc"},
      {{"a.csv", "--mode", "sum", "--qty", "Q"}, "--price and --qty apply only to --mode calc"},
      {{"a.csv", "--mode", "calc", "--sales", "S"}, "--sales applies only to --mode sum"},
      {{"a.csv", "--postgres", "dbname=x", "--query", "SELECT 1"},
       "INPUT and --postgres exclude each other"},
      {{"--postgres", "dbname=x"}, "--postgres needs --query"},
      {{"--query", "SELECT 1"}, "--query needs --postgres"},
      {{"--postgres", "dbname=x", "--query", ""}, "--query needs a non-empty value"},
      {{"--postgres", "a", "--postgres", "b", "--query", "q"}, "--postgres is given twice"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(run_cli(c.args, out, err), kExitUsage) << c.message;
    // A substring match, because the usage text is written to the same stream as the message.
    EXPECT_THAT(err.str(), HasSubstr(std::string("brevandt-cli: ") + c.message));
    EXPECT_THAT(err.str(), HasSubstr("usage: brevandt-cli INPUT")) << c.message;
    EXPECT_EQ(out.str(), "") << c.message;
    // The parser is called directly too, to show that it reports the error by throwing and that
    // run_cli turns this into the exit status.
    EXPECT_THROW(parse_cli_arguments(c.args), CliUsageError) << c.message;
  }
}

TEST(CliArguments, HelpPrintsUsageOnStdout) {
  // The first list spells out its type because the element type cannot be deduced from the bare
  // braces after it. In the last list, help takes effect although an input and a mode come before
  // it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"in.csv", "--mode", "calc", "-h"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(run_cli(args, out, err), kExitSuccess);
    EXPECT_EQ(out.str(), usage_text());
    EXPECT_EQ(err.str(), "");
  }
  // The usage text lists every option key and documents every exit status.
  for (const auto& info : analysis_option_table())
    EXPECT_THAT(usage_text(), HasSubstr(std::string(info.key)));
  EXPECT_THAT(usage_text(), HasSubstr("Ошибка анализа"));
}

}  // namespace
}  // namespace trelmor::cli
