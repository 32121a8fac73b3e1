/*
 * Runs the command in-process on a small CSV in a fresh temporary folder and checks exit codes,
 * messages and the files left behind. String streams stand in for stdout and stderr. Counting the
 * folder's entries after a run shows whether a temporary file was left or an output went astray.
 * Outputs aimed at regular files, links, pipes and devices are covered, and write_file_atomically
 * is also called directly.
 */
#include "desktop/cli/run_cli.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "desktop/cli/atomic_file.h"
#include "tests/support/fifo_peers.h"

namespace trelmor::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own folder holding only sales.csv, so every expected entry count starts from
// 1.
class RunCliFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a modifiable string.
    std::string pattern = (fs::temp_directory_path() / "run-cli-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The amounts add up to 30.5, the total that later tests look for in the JSON.
    std::ofstream(dir_ / "sales.csv") << "Товар,Сумма\na,10\nb,20.5\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Counts direct children only, with folders, links and pipes as one each.
  size_t entries() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  fs::path dir_;
};

// A header of one name of a megabyte, or of thousands of names, gives a message of a few
// lines: each name is cut and the list stops after a hundred names.
TEST_F(RunCliFiles, AMissingColumnMessageStaysShort) {
  struct Case {
    std::string header;
    std::string listed;
  };
  std::string wide = "c0";
  for (int i = 1; i < 5000; ++i) wide += ",c" + std::to_string(i);
  // The first header is a single name of 1 MiB, shown as 200 characters and an ellipsis. The
  // second has 5000 names, c0 to c4999: c0 to c99 are listed and 4900 remain.
  const std::vector<Case> cases = {
      {std::string(size_t{1} << 20, 'n'), "\"" + std::string(200, 'n') + "…\"\n"},
      {wide, "\"c98\", \"c99\" and 4900 more\n"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ / "wide.csv") << c.header << "\n";
    std::ostringstream out, err;
    // The requested name is overlong as well, so its own shortening is checked along with that of
    // the header.
    const int code = run_cli(
        {(dir_ / "wide.csv").string(), "--sales", std::string(5000, 's') + "Сумма"}, out, err);
    EXPECT_EQ(code, kExitUsage);
    EXPECT_THAT(err.str(),
                HasSubstr("--sales: no column named \"" + std::string(200, 's') + "…\" in "));
    EXPECT_THAT(err.str(), HasSubstr(c.listed));
    EXPECT_LT(err.str().size(), 2000u);
  }
}

TEST_F(RunCliFiles, ReportsAreWrittenAndLogged) {
  std::ostringstream out, err;
  const int code = run_cli(
      {(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", (dir_ / "r.json").string(),
       "--report", (dir_ / "r.xlsx").string(), "--plain-report", (dir_ / "p.xlsx").string()},
      out, err);
  EXPECT_EQ(code, kExitSuccess) << err.str();
  EXPECT_EQ(err.str(), "");
  // The log gives the file name alone, without its folder.
  const std::string saved = "💾 Расширенный отчёт сохранён: r.xlsx";
  EXPECT_THAT(out.str(), HasSubstr(saved + "\n"));
  // The JSON carries the line about the saved report, so that line has to be logged before the
  // JSON's log is put together.
  EXPECT_THAT(read(dir_ / "r.json"), HasSubstr(saved));
  // An .xlsx workbook is a ZIP archive and begins with these four bytes. rfind(text, 0) == 0 is a
  // "starts with" test.
  for (const char* report : {"r.xlsx", "p.xlsx"})
    EXPECT_EQ(read(dir_ / report).rfind("PK\x03\x04", 0), 0u) << report;
  // sales.csv, r.json and the two workbooks; a leftover temporary file would make it five.
  EXPECT_EQ(entries(), 4u);
}

TEST_F(RunCliFiles, AReportThatCannotBeWrittenFailsTheRunButNotTheJson) {
  // A folder at the report's path makes the write fail whatever the user's permissions are.
  fs::create_directory(dir_ / "r.xlsx");
  std::ostringstream out, err;
  const int code = run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json",
                            (dir_ / "r.json").string(), "--report", (dir_ / "r.xlsx").string()},
                           out, err);
  // Despite its name, this code is also returned when an output cannot be written.
  EXPECT_EQ(code, kExitReadFailure);
  EXPECT_THAT(err.str(), HasSubstr("brevandt-cli: the workbook report was not written: "));
  EXPECT_THAT(err.str(), HasSubstr((dir_ / "r.xlsx").string()));
  EXPECT_THAT(out.str(), Not(HasSubstr("Расширенный отчёт сохранён")));
  EXPECT_TRUE(fs::is_directory(dir_ / "r.xlsx"));
  // The JSON has to be complete even though the report failed, with the closing log line in it.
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
  // Only sales.csv and r.json remain.
  EXPECT_EQ(entries(), 2u);
  struct stat info {};
  ASSERT_EQ(::stat(json.c_str(), &info), 0);
  // The new file must stay readable and writable for its owner, whatever mode it was created with
  // on the way.
  EXPECT_NE(info.st_mode & S_IRUSR, 0u);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST_F(RunCliFiles, UnwritableJsonIsAnOutputFailureAfterTheLog) {
  std::ostringstream out, err;
  // The parent folder does not exist and is not created for the user. The analysis has finished by
  // then, so its log is already in the output.
  const int code = run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json",
                            (dir_ / "no-such-folder" / "r.json").string()},
                           out, err);
  EXPECT_EQ(code, kExitReadFailure);
  EXPECT_THAT(err.str(), HasSubstr("cannot write"));
  EXPECT_THAT(err.str(), HasSubstr("no-such-folder"));
  EXPECT_THAT(out.str(), HasSubstr("✅ Анализ завершён!"));
}

TEST_F(RunCliFiles, OutputsThatOverwriteTheInputOrEachOtherAreRefusedBeforeAnyWork) {
  const std::string input = (dir_ / "sales.csv").string();
  const std::string in_sub = (dir_ / "sub").string();
  // The folder must exist for paths through "sub/.." to resolve.
  fs::create_directory(in_sub);
  fs::create_symlink("sales.csv", dir_ / "link.csv");
  fs::create_hard_link(dir_ / "sales.csv", dir_ / "hard.csv");
  const std::string original = read(input);
  struct Case {
    std::vector<std::string> outputs;  // option, path, option, path...
    std::string message;
  };
  // The input is reached by its own path, through "..", through a symbolic link and through a hard
  // link. The hard link is a separate name for the same file, so comparing resolved paths would
  // not find it. The last two cases name outputs that do not exist yet, so there is no file to
  // compare and the paths themselves must be matched.
  const Case cases[] = {
      {{"--json", input}, "--json " + input + " is the input file"},
      {{"--report", (dir_ / "sub" / ".." / "sales.csv").string()}, "is the input file"},
      {{"--plain-report", (dir_ / "link.csv").string()}, "is the input file"},
      {{"--json", (dir_ / "hard.csv").string()}, "is the input file"},
      {{"--json", (dir_ / "r.out").string(), "--report", (dir_ / "r.out").string()},
       "--json and --report name the same file"},
      {{"--report", (dir_ / "r.xlsx").string(), "--plain-report", in_sub + "/../r.xlsx"},
       "--report and --plain-report name the same file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args{input, "--sales", "Сумма"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    std::ostringstream out, err;
    EXPECT_EQ(run_cli(args, out, err), kExitUsage);
    EXPECT_EQ(err.str().rfind("brevandt-cli: --", 0), 0u) << err.str();
    EXPECT_THAT(err.str(), HasSubstr(c.message));
    // Not even the first log line may appear, which shows that the refusal comes before the
    // analysis.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(read(input), original);
    EXPECT_EQ(entries(), 4u);  // sales.csv, sub, link.csv, hard.csv: nothing written
  }
}

TEST_F(RunCliFiles, ASymlinkLoopAsOutputIsNamed) {
  const fs::path loop = dir_ / "loop.json";
  // The link points to itself, so resolving it ends in ELOOP. The message must give the path as
  // the user wrote it, together with the system's reason.
  fs::create_symlink("loop.json", loop);
  std::ostringstream out, err;
  EXPECT_EQ(run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", loop.string()},
                    out, err),
            kExitReadFailure);
  EXPECT_THAT(err.str(), HasSubstr("cannot write " + loop.string() + ": " + std::strerror(ELOOP)));
}

TEST_F(RunCliFiles, AtomicWriteFailsCleanly) {
  const fs::path target = dir_ / "out.txt";
  // The first call creates the file and the second replaces it.
  write_file_atomically(target, "first");
  write_file_atomically(target, "second, longer");
  EXPECT_EQ(read(target), "second, longer");
  // A folder in the way of the rename: the old state stays and no temporary file is left.
  fs::create_directory(dir_ / "taken");
  // The folder is not empty, so a plain file cannot take its place by a rename.
  std::ofstream(dir_ / "taken" / "inside") << "x";
  EXPECT_THROW(write_file_atomically(dir_ / "taken", "bytes"), std::runtime_error);
  // sales.csv, out.txt and taken.
  EXPECT_EQ(entries(), 3u);
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
}

// Uses lstat, so a symbolic link to a device does not count as one.
bool is_character_device(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

// Every output aimed at a pipe is streamed into it: its reader gets the whole output and the
// pipe stays a pipe.
TEST_F(RunCliFiles, OutputsIntoPipesAreStreamedNotReplaced) {
  struct Case {
    const char* option;
    std::string start;  // of what the reader gets
  };
  const Case cases[] = {
      {"--json", "{\n \"log\": ["},
      {"--dashboard-json", "{"},
      {"--report", "PK\x03\x04"},
      {"--plain-report", "PK\x03\x04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const fs::path pipe = dir_ / "out.fifo";
    // Set up before the run, because opening a FIFO for writing normally waits until a reader has
    // it open.
    test_support::FifoReader reader(pipe);
    std::ostringstream out, err;
    EXPECT_EQ(run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--product", "Товар",
                       c.option, pipe.string()},
                      out, err),
              kExitSuccess)
        << err.str();
    const std::string got = reader.finish();
    EXPECT_EQ(got.rfind(c.start, 0), 0u) << got.substr(0, 40);
    EXPECT_GT(got.size(), 100u);
    // Writing a temporary file and renaming it over the path would leave a regular file here.
    EXPECT_TRUE(fs::is_fifo(pipe));
    // Frees the name for the next case and lets the final count come back to 1.
    fs::remove(pipe);
  }
  EXPECT_EQ(entries(), 1u);
}

// /dev/stdout into a pipe is /proc/self/fd/1, a link whose text ("pipe:[…]") names no file.
TEST_F(RunCliFiles, JsonToADescriptorsPipeReachesThePipe) {
  int fds[2];
  // With O_NONBLOCK, the read loop below ends instead of hanging if some write end is still open.
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);  // the whole output fits: nobody reads meanwhile
  const std::string target = "/proc/self/fd/" + std::to_string(fds[1]);
  std::ostringstream out, err;
  EXPECT_EQ(
      run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--json", target}, out, err),
      kExitSuccess)
      << err.str();
  ::close(fds[1]);
  std::string got;
  char piece[4096];
  // Reads until end of file, which a pipe reports once its write ends are closed; hence the close
  // just before.
  for (ssize_t n; (n = ::read(fds[0], piece, sizeof piece)) > 0;)
    got.append(piece, static_cast<size_t>(n));
  ::close(fds[0]);
  EXPECT_THAT(got, HasSubstr("[\"Общая выручка\", 30.5]"));
  EXPECT_EQ(entries(), 1u);
}

// A device such as /dev/null (made here, never the system's own) is written, not replaced,
// and may take several outputs.
TEST_F(RunCliFiles, OutputsIntoADeviceLeaveTheDevice) {
  const fs::path device = dir_ / "null";
  // Creating a device node needs privileges that ordinary users and many containers lack, so the
  // test is skipped there and not failed.
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "mknod is not permitted here";
  std::ostringstream out, err;
  // Four options share one path, which would be refused for a regular file.
  EXPECT_EQ(run_cli({(dir_ / "sales.csv").string(), "--sales", "Сумма", "--product", "Товар",
                     "--json", device.string(), "--report", device.string(), "--plain-report",
                     device.string(), "--dashboard-json", device.string()},
                    out, err),
            kExitSuccess)
      << err.str();
  EXPECT_TRUE(is_character_device(device));
  // sales.csv and the device itself.
  EXPECT_EQ(entries(), 2u);
}

TEST_F(RunCliFiles, AtomicWriteTakesTheLongestNames) {
  // 255 bytes is the usual limit for a file name on Linux. A temporary name formed by adding a
  // suffix to the target's would go over it, so these lengths fail unless the temporary name is
  // kept short. The 5 is the length of ".json": 250 + 5 = 255.
  for (const size_t length : {251u, 255u}) {
    const fs::path target = dir_ / (std::string(length - 5, 'n') + ".json");
    write_file_atomically(target, "bytes");
    EXPECT_EQ(read(target), "bytes") << length;
    fs::remove(target);
  }
  EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace trelmor::cli
