/*
 * Runs the command line in-process against a test PostgreSQL server and checks exit codes,
 * messages and written JSON. The central test sends the same rows through a CSV file and through a
 * query and requires identical output, each run writing into a temporary directory that lasts for
 * one test. The last test skips the command line and checks at the session level that a failed
 * query leaves the loaded table in place.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/cli/run_cli.h"
#include "desktop/workbench/workbench_session.h"
#include "tests/postgres/test_server.h"

namespace trelmor {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Blank lines are skipped, so a trailing newline adds no empty argument.
std::vector<std::string> lines_of(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string text_of(const fs::path& path) {
  // Binary mode keeps the bytes as written, so the comparison of two outputs is exact.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PostgresCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the string must be writable, and
    // afterwards it holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "postgres-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  int run(std::vector<std::string> args, std::string* errors = nullptr) {
    std::ostringstream out, err;
    const int status = cli::run_cli(args, out, err);
    if (errors) *errors = err.str();
    return status;
  }

  fs::path dir_;
};

// The test server's table "sales" holds the rows of this case's input.
const fs::path kCase = fs::path(TRELMOR_GOLDEN_CASES) / "calc" / "full_run";

TEST_F(PostgresCli, QueryRunsAsTheSameRowsFromCsv) {
  // One argument per line. Both runs get the same list, so they differ in the source of the rows
  // and in the output path.
  const std::vector<std::string> roles = lines_of(kCase / "args");
  std::vector<std::string> from_csv = {(kCase / "input.csv").string(), "--json",
                                       (dir_ / "csv.json").string()};
  std::vector<std::string> from_query = {"--postgres", test_server::connection(),
                                         "--query",    "SELECT * FROM sales",
                                         "--json",     (dir_ / "query.json").string()};
  from_csv.insert(from_csv.end(), roles.begin(), roles.end());
  from_query.insert(from_query.end(), roles.begin(), roles.end());
  ASSERT_EQ(run(from_csv), cli::kExitSuccess);
  ASSERT_EQ(run(from_query), cli::kExitSuccess);
  const std::string expected = text_of(dir_ / "csv.json");
  // Without this check two empty outputs would compare as equal and the test would pass.
  ASSERT_THAT(expected, HasSubstr("Метрики_по_продуктам"));
  EXPECT_EQ(text_of(dir_ / "query.json"), expected);
}

TEST_F(PostgresCli, QueryFailuresAreReadFailures) {
  const struct {
    std::string connection;
    std::string sql;
    std::string message;
  } cases[] = {
      {test_server::connection(), "SELECT FROM sales", "the query returns no columns"},
      {test_server::connection(), "SELEC 1", "syntax error"},
      {test_server::tcp_connection(), "SELECT 1", "the server asks for a password"},
  };
  for (const auto& c : cases) {
    std::string errors;
    EXPECT_EQ(run({"--postgres", c.connection, "--query", c.sql, "--sales", "S"}, &errors),
              cli::kExitReadFailure)
        << c.sql;
    EXPECT_THAT(errors, HasSubstr(c.message));
  }
  // Here the query itself succeeds and the named column is missing from its result, so the exit
  // code is the one for wrong usage and not the one for a failed read.
  std::string errors;
  EXPECT_EQ(run({"--postgres", test_server::connection(), "--query", "SELECT 1 AS one", "--sales",
                 "Продажи"},
                &errors),
            cli::kExitUsage);
  EXPECT_THAT(errors, HasSubstr("no column named \"Продажи\" in the query's result"));
}

TEST(PostgresSession, FailedQueryKeepsTheWorkingTable) {
  workbench::WorkbenchSession session;
  session.load_query({test_server::connection(), "SELECT * FROM sales"});
  // Asserted first, because the check after the failed query means something just when a table was
  // there to lose.
  ASSERT_EQ(session.working_table()->row_count(), 150u);
  EXPECT_THROW(session.load_query({test_server::connection(), "SELECT * FROM nowhere"}), ReadError);
  EXPECT_EQ(session.working_table()->row_count(), 150u);
  EXPECT_EQ(session.working_table()->column_count(), 7u);
}

}  // namespace
}  // namespace trelmor
