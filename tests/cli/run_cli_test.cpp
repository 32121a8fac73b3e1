#include "desktop/cli/run_cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/cli/atomic_file.h"

namespace trelmor::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class RunCliFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "run-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "sales.csv") << "Товар,Сумма\na,10\nb,20.5\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  size_t entries() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

TEST_F(RunCliFiles, ReportsAreWrittenAndLogged) {
  std::ostringstream out, err;
  const int code = run_cli(
      {(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", (dir_ / "r.json").string(),
       "--report", (dir_ / "r.xlsx").string(), "--plain-report", (dir_ / "p.xlsx").string()},
      out, err);
  EXPECT_EQ(code, kExitSuccess) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string saved = "💾 Расширенный отчёт сохранён: r.xlsx";
  EXPECT_THAT(out.str(), HasSubstr(saved + "\n"));
  EXPECT_THAT(read(dir_ / "r.json"), HasSubstr(saved));
  for (const char* report : {"r.xlsx", "p.xlsx"})
    EXPECT_EQ(read(dir_ / report).rfind("PK\x03\x04", 0), 0u) << report;
  EXPECT_EQ(entries(), 4u);
}

TEST_F(RunCliFiles, AReportThatCannotBeWrittenFailsTheRunButNotTheJson) {
  fs::create_directory(dir_ / "r.xlsx");
  std::ostringstream out, err;
  const int code = run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json",
                            (dir_ / "r.json").string(), "--report", (dir_ / "r.xlsx").string()},
                           out, err);
  EXPECT_EQ(code, kExitReadFailure);
  EXPECT_THAT(err.str(), HasSubstr("brevandt-cli: the workbook report was not written: "));
  EXPECT_THAT(err.str(), HasSubstr((dir_ / "r.xlsx").string()));
  EXPECT_THAT(out.str(), Not(HasSubstr("Расширенный отчёт сохранён")));
  EXPECT_TRUE(fs::is_directory(dir_ / "r.xlsx"));
  EXPECT_THAT(read(dir_ / "r.json"), HasSubstr("Анализ завершён"));
}

TEST_F(RunCliFiles, JsonReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  const fs::path json = dir_ / "r.json";
  std::ofstream(json) << "old content that is longer than nothing";
  std::ostringstream out, err;
  ASSERT_EQ(run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", json.string()},
                    out, err),
            kExitSuccess)
      << err.str();
  const std::string text = read(json);
  EXPECT_EQ(text.rfind("{\n \"log\": [\n  \"🚀 Запуск расширенного анализа...\",", 0), 0u) << text;
  EXPECT_THAT(text, HasSubstr("[\"Общая выручка\", 30.5]"));
  EXPECT_EQ(entries(), 2u);
  struct stat info {};
  ASSERT_EQ(::stat(json.c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IRUSR, 0u);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST_F(RunCliFiles, UnwritableJsonIsAnOutputFailureAfterTheLog) {
  std::ostringstream out, err;
  const int code = run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json",
                            (dir_ / "no-such-folder" / "r.json").string()},
                           out, err);
  EXPECT_EQ(code, kExitReadFailure);
  EXPECT_THAT(err.str(), HasSubstr("cannot write"));
  EXPECT_THAT(err.str(), HasSubstr("no-such-folder"));
  EXPECT_THAT(out.str(), HasSubstr("✅ Анализ завершён!"));
}

TEST_F(RunCliFiles, AtomicWriteFailsCleanly) {
  const fs::path target = dir_ / "out.txt";
  write_file_atomically(target, "first");
  write_file_atomically(target, "second, longer");
  EXPECT_EQ(read(target), "second, longer");
  // A folder in the way of the rename: the old state stays and no temporary file is left.
  fs::create_directory(dir_ / "taken");
  std::ofstream(dir_ / "taken" / "inside") << "x";
  EXPECT_THROW(write_file_atomically(dir_ / "taken", "bytes"), std::runtime_error);
  EXPECT_EQ(entries(), 3u);
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
}

}  // namespace
}  // namespace trelmor::cli
