// Saving a report: the target is replaced only by a whole workbook, failures leave an
// existing file as it was, and refusals by the system are told apart from other failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "desktop/report/plain_report.h"
#include "desktop/report/report_error.h"
#include "desktop/report/report_export.h"
#include "desktop/report/styled_report.h"
#include "tests/support/fifo_peers.h"
#include "tests/support/files.h"

namespace trelmor::report {
namespace {

namespace fs = std::filesystem;
using Writer = std::function<void(const analysis::ResultsStorage&, const fs::path&)>;
using test_support::read_bytes;
using test_support::ScratchFolder;

// A single table with one row is enough for a valid workbook. The exports below report two sheets
// for it, one more than the number of tables.
analysis::ResultsStorage small_storage() {
  analysis::ResultsStorage storage;
  Table overall;
  overall.set_column("Показатель", Column::texts({std::string("Общая выручка")}));
  overall.set_column("Значение", Column::float64s({1234.5}));
  storage.store("Общие_показатели", overall);
  return storage;
}

// Lets a test demand the same behaviour of both workbook writers. The name marks failures, and in
// the row limit test it also selects the expected limit.
const std::pair<const char*, Writer> kWriters[] = {
    {"styled", [](const auto& s, const auto& p) { write_styled_report(s, p); }},
    {"plain", [](const auto& s, const auto& p) { write_plain_report(s, p); }},
};

// A zip file with entries starts with this local header signature. Searching backwards from
// position 0 can match only at the very start, so this is a prefix test; it does not show that the
// archive is complete.
bool is_zip(const std::string& bytes) { return bytes.rfind("PK\x03\x04", 0) == 0; }

TEST(ReportSaving, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  for (const auto& [kind, write] : kWriters) {
    ScratchFolder folder;
    const fs::path target = folder.path() / "report.xlsx";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the writer touches it.
    std::ofstream(target) << "old report";
    write(small_storage(), target);
    EXPECT_TRUE(is_zip(read_bytes(target))) << kind;
    // Only the target may remain; a temporary file left beside it would make the count 2.
    EXPECT_EQ(folder.entry_count(), 1u) << kind;
  }
}

TEST(ReportSaving, AReplacedFileKeepsItsPermissionsAndLinksAreFollowed) {
  ScratchFolder folder;
  const fs::path real = folder.path() / "private.xlsx";
  const fs::path link = folder.path() / "link.xlsx";
  std::ofstream(real) << "old report";
  // Owner-only access differs from what a new file gets under a usual umask, so a replacement that
  // did not carry the old mode over would be noticed.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(real, link);
  // Written through the link: the link must survive as a link and the workbook must land in the
  // file it points to. Renaming a new file over the link would break both.
  write_styled_report(small_storage(), link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(is_zip(read_bytes(real)));
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(folder.entry_count(), 2u);
}

TEST(ReportSaving, AFailedWriteKeepsTheOldFile) {
  // A name the workbook format cannot use as a sheet name fails part-way through the write.
  analysis::ResultsStorage storage = small_storage();
  storage.store("Свои[данные]", Table{});
  for (const auto& [kind, write] : kWriters) {
    ScratchFolder folder;
    const fs::path target = folder.path() / "report.xlsx";
    std::ofstream(target) << "old report";
    try {
      write(storage, target);
      ADD_FAILURE() << kind << ": no error";
    } catch (const ReportError& e) {
      // The system refused nothing here, so the failure must not be reported as a refusal; the
      // message has to name the table that caused it.
      EXPECT_EQ(e.kind(), ReportFailure::Other) << kind;
      EXPECT_NE(std::string(e.what()).find("Свои[данные]"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_bytes(target), "old report") << kind;
    EXPECT_EQ(folder.entry_count(), 1u) << kind;
  }
}

TEST(ReportSaving, ATableLongerThanASheetIsRefusedByName) {
  for (const auto& [kind, write] : kWriters) {
    // The styled sheet has three heading rows, the plain one a single header row.
    const size_t limit = std::string(kind) == "styled" ? 1'048'573 : 1'048'575;
    analysis::ResultsStorage storage = small_storage();
    Table too_long;
    // A sheet has 1,048,576 rows; less three heading rows that leaves 1,048,573, less one
    // 1,048,575. One row above the limit is the smallest table that must be refused.
    too_long.set_column("N", Column::int64s(std::vector<int64_t>(limit + 1, 1)));
    storage.store("Метрики_по_продуктам", too_long);
    ScratchFolder folder;
    try {
      write(storage, folder.path() / "r.xlsx");
      ADD_FAILURE() << kind << ": no error";
    } catch (const ReportError& e) {
      EXPECT_EQ(std::string(e.what()), "the table \"Метрики_по_продуктам\" has " +
                                           std::to_string(limit + 1) + " rows; a sheet holds " +
                                           std::to_string(limit) + " below its headings");
    }
    // The refusal leaves neither a partial report nor a temporary file behind.
    EXPECT_EQ(folder.entry_count(), 0u) << kind;
  }
}

TEST(ReportSaving, RefusalsByTheSystemAreToldApart) {
  // /sys refuses new files even to root.
  if (!fs::is_directory("/sys")) GTEST_SKIP() << "no /sys";
  for (const auto& [kind, write] : kWriters) {
    try {
      write(small_storage(), "/sys/report.xlsx");
      ADD_FAILURE() << kind << ": no error";
    } catch (const ReportError& e) {
      EXPECT_EQ(e.kind(), ReportFailure::Refused) << kind << ": " << e.what();
    }
  }
}

// The kind of failure of a styled write, or nothing when it succeeds. Root may write
// anywhere, so as root the write runs in a child process that has become "nobody".
std::optional<ReportFailure> styled_write_failure(const fs::path& target) {
  // Shared by the direct call and the child process, so both judge the write in the same way.
  const auto attempt = [&]() -> std::optional<ReportFailure> {
    try {
      write_styled_report(small_storage(), target);
      return std::nullopt;
    } catch (const ReportError& e) {
      return e.kind();
    }
  };
  if (::geteuid() != 0) return attempt();
  const pid_t child = ::fork();
  if (child == 0) {
    // The group has to go first: once the user is no longer root, the process may not change its
    // group. The child leaves through _exit, so it runs none of the exit handlers and flushes none
    // of the buffered output it copied from the test process.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(9);
    const std::optional<ReportFailure> kind = attempt();
    ::_exit(!kind ? 0 : *kind == ReportFailure::Refused ? 1 : 2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code carries the result across the process boundary: 0 is success, 1 refused, 2
  // another failure. 9 means that the child could not give up root or was ended by a signal; it
  // throws, so that it is not taken for an answer of the writer.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 9;
  if (code == 9) throw std::runtime_error("the unprivileged child failed");
  if (code == 0) return std::nullopt;
  return code == 1 ? ReportFailure::Refused : ReportFailure::Other;
}

TEST(ReportSaving, AReadOnlyFolderOrFileIsRefusedAndKept) {
  ScratchFolder folder;
  const fs::path target = folder.path() / "report.xlsx";
  std::ofstream(target) << "old report";
  // A folder that may not be written, then a writable folder holding a read-only file.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
  // The folder's owner may still list and enter it but not create files there, and other users get
  // no access at all.
  EXPECT_EQ(styled_write_failure(target), ReportFailure::Refused);
  // With the folder open to everyone, the file's own mode is the only obstacle left for the second
  // check.
  fs::permissions(folder.path(), fs::perms::all);
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Renaming over a file needs write access to the folder, not to the file, so a writer that
  // replaces by rename has to look at the old file's mode to refuse here.
  EXPECT_EQ(styled_write_failure(target), ReportFailure::Refused);
  EXPECT_EQ(read_bytes(target), "old report");
  EXPECT_EQ(folder.entry_count(), 1u);
}

TEST(ReportSaving, OtherBadTargetsAreOrdinaryFailures) {
  ScratchFolder folder;
  fs::create_directory(folder.path() / "folder.xlsx");
  // A target that is itself a folder, then one whose parent folder does not exist. Neither is a
  // matter of permission, so both count as Other, and the message must contain the full path.
  for (const fs::path& target :
       {folder.path() / "folder.xlsx", folder.path() / "absent" / "r.xlsx"}) {
    try {
      write_styled_report(small_storage(), target);
      ADD_FAILURE() << target << ": no error";
    } catch (const ReportError& e) {
      EXPECT_EQ(e.kind(), ReportFailure::Other) << e.what();
      EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
  }
  // A storage without tables is an error too, and it must not leave an empty workbook behind.
  EXPECT_THROW(write_styled_report(analysis::ResultsStorage{}, folder.path() / "empty.xlsx"),
               ReportError);
  EXPECT_FALSE(fs::exists(folder.path() / "empty.xlsx"));
}

// The window's export into a pipe: the workbook is streamed into it, and the pipe stays.
TEST(ReportSaving, TheExportIntoAPipeStreamsTheWorkbook) {
  for (const bool styled : {true, false}) {
    SCOPED_TRACE(styled ? "styled" : "plain");
    ScratchFolder folder;
    const fs::path pipe = folder.path() / "report.xlsx";
    // The reader has to exist before the export starts, because opening a pipe for writing
    // normally waits until someone reads from it.
    test_support::FifoReader reader(pipe);
    const ExportResult result = export_report(small_storage(), pipe, {styled});
    EXPECT_EQ(result.kind, styled ? ReportKind::Styled : ReportKind::Plain);
    const std::string got = reader.finish();
    EXPECT_TRUE(is_zip(got));
    // The whole workbook: the zip's end record is there.
    EXPECT_NE(got.rfind(std::string("PK\x05\x06", 4)), std::string::npos);
    // Moving a finished temporary file onto the target would have turned the pipe into a regular
    // file.
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(folder.entry_count(), 1u);
  }
}

// A folder on a small memory file system, unmounted on destruction; mounting needs root.
class TinyFileSystem {
 public:
  explicit TinyFileSystem(const fs::path& at) : at_(at) {
    // A failed mount is only recorded, so the test can skip where it lacks the rights. The size
    // option caps the whole file system at 64 KiB.
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~TinyFileSystem() {
    // A lazy unmount detaches the folder at once, even if a file on it is still open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(ReportSaving, AFullDiskIsNamedAndKeepsTheOldFile) {
  ScratchFolder folder;
  // Declared after the folder and therefore destroyed before it, so the file system is unmounted
  // before the scratch folder goes away.
  const TinyFileSystem disk(folder.path());
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  const fs::path target = folder.path() / "report.xlsx";
  std::ofstream(target) << "old report";
  // Numbers that do not repeat compress badly: far more than 64 KiB of workbook.
  analysis::ResultsStorage storage;
  std::vector<double> values;
  for (int i = 0; i < 20000; ++i) values.push_back(std::sqrt(i + 2.0) * 1e6);
  Table table;
  table.set_column("Значение", Column::float64s(std::move(values)));
  storage.store("Общие_показатели", table);
  for (const auto& [name, write] : kWriters) {
    SCOPED_TRACE(name);
    try {
      write(storage, target);
      ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
      // The user should read the system's own text for a full disk, not the name of an error
      // constant from the zip library.
      EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("ZIP_ERRNO"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_bytes(target), "old report");
    // The unfinished temporary file must be gone as well; left there, it would also take up the
    // space the next writer starts with.
    EXPECT_EQ(folder.entry_count(), 1u);
  }
}

TEST(ReportSaving, ExportFallsBackToThePlainWorkbookWithoutStyling) {
  ScratchFolder folder;
  // Without a third argument the export is styled; ReportCapabilities{false} below forces the
  // plain workbook.
  const ExportResult styled = export_report(small_storage(), folder.path() / "a.xlsx");
  EXPECT_EQ(styled.kind, ReportKind::Styled);
  EXPECT_EQ(styled.sheet_count, 2u);
  const ExportResult plain =
      export_report(small_storage(), folder.path() / "b.xlsx", ReportCapabilities{false});
  EXPECT_EQ(plain.kind, ReportKind::Plain);
  EXPECT_EQ(plain.sheet_count, 2u);
  EXPECT_TRUE(is_zip(read_bytes(folder.path() / "b.xlsx")));
  // The log line shows only the file name, without its folder.
  EXPECT_EQ(styled_report_log_line(folder.path() / "a.xlsx"),
            "💾 Расширенный отчёт сохранён: a.xlsx");
}

}  // namespace
}  // namespace trelmor::report
