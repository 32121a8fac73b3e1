// brevandt-cli with an output on its standard output (a pipe, as in `... --json /dev/stdout |
// jq`): the output arrives alone, and the log lines go to the standard error stream.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace trelmor::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

struct Finished {
  int status = -1;
  std::string out;  // what the program wrote into its standard output, a pipe
  std::string err;
};

// Runs brevandt-cli with its standard output into a pipe and its standard error into a file.
Finished run_program(const std::vector<std::string>& args, const fs::path& err_file) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = {TRELMOR_CLI_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      ::posix_spawn(&child, TRELMOR_CLI_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  Finished finished;
  char piece[1 << 16];
  for (ssize_t n; spawned == 0 && (n = ::read(pipe_fds[0], piece, sizeof piece)) > 0;)
    finished.out.append(piece, static_cast<size_t>(n));
  ::close(pipe_fds[0]);
  if (spawned != 0) throw std::runtime_error("cannot start " TRELMOR_CLI_PROGRAM);
  ::waitpid(child, &finished.status, 0);
  std::ifstream in(err_file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  finished.err = text.str();
  return finished;
}

class StandardOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cli-stdout-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "sales.csv") << "Товар,Сумма\na,10\nb,20.5\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

constexpr const char* kFirstLogLine = "🚀 Запуск расширенного анализа...";

TEST_F(StandardOutput, AnOutputThereGetsTheStreamAloneAndTheLogGoesToStandardError) {
  struct Case {
    const char* option;
    const char* target;
    bool json;  // else a workbook
  };
  const Case cases[] = {
      {"--json", "/dev/stdout", true},           {"--json", "/proc/self/fd/1", true},
      {"--dashboard-json", "/dev/stdout", true}, {"--report", "/dev/stdout", false},
      {"--plain-report", "/dev/stdout", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.target);
    const Finished run = run_program({(dir_ / "sales.csv").string(), "--sales", "Сумма",
                                      "--product", "Товар", c.option, c.target},
                                     dir_ / "err.txt");
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr(kFirstLogLine));
    // A log line before or after the output would make it no JSON, or no workbook.
    if (c.json) {
      EXPECT_TRUE(nlohmann::json::accept(run.out)) << run.out.substr(0, 200);
    } else {
      EXPECT_EQ(run.out.rfind("PK\x03\x04", 0), 0u) << run.out.substr(0, 40);
      EXPECT_THAT(run.out, Not(HasSubstr(kFirstLogLine)));
    }
  }
  // The JSON's log holds the lines that went to the standard error stream.
  const Finished run =
      run_program({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", "/dev/stdout"},
                  dir_ / "err.txt");
  std::string log_text;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  for (const auto& line : json.at("log")) log_text += line.get<std::string>() + "\n";
  EXPECT_EQ(run.err, log_text);
}

// Outputs elsewhere leave the log on the standard output, as before.
TEST_F(StandardOutput, OutputsElsewhereLeaveTheLogThere) {
  const Finished run = run_program(
      {(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", (dir_ / "r.json").string()},
      dir_ / "err.txt");
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.err;
  EXPECT_EQ(run.out.rfind(kFirstLogLine, 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_regular_file(dir_ / "r.json"));
}

}  // namespace
}  // namespace trelmor::cli
