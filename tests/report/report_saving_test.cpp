// Saving a report: the target is replaced only by a whole workbook, failures leave an
// existing file as it was, and refusals by the system are told apart from other failures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "desktop/report/plain_report.h"
#include "desktop/report/report_error.h"
#include "desktop/report/report_export.h"
#include "desktop/report/styled_report.h"

namespace trelmor::report {
namespace {

namespace fs = std::filesystem;
using Writer = std::function<void(const analysis::ResultsStorage&, const fs::path&)>;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "report-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path_);
  }
  const fs::path& path() const { return path_; }
  size_t entry_count() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(path_), fs::directory_iterator{}));
  }

 private:
  fs::path path_;
};

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

analysis::ResultsStorage small_storage() {
  analysis::ResultsStorage storage;
  Table overall;
  overall.set_column("Показатель", Column::texts({std::string("Общая выручка")}));
  overall.set_column("Значение", Column::float64s({1234.5}));
  storage.store("Общие_показатели", overall);
  return storage;
}

const std::pair<const char*, Writer> kWriters[] = {
    {"styled", [](const auto& s, const auto& p) { write_styled_report(s, p); }},
    {"plain", [](const auto& s, const auto& p) { write_plain_report(s, p); }},
};

bool is_zip(const std::string& bytes) { return bytes.rfind("PK\x03\x04", 0) == 0; }

TEST(ReportSaving, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  for (const auto& [kind, write] : kWriters) {
    ScratchFolder folder;
    const fs::path target = folder.path() / "report.xlsx";
    std::ofstream(target) << "old report";
    write(small_storage(), target);
    EXPECT_TRUE(is_zip(read_bytes(target))) << kind;
    EXPECT_EQ(folder.entry_count(), 1u) << kind;
  }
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
      EXPECT_EQ(e.kind(), ReportFailure::Other) << kind;
      EXPECT_NE(std::string(e.what()).find("Свои[данные]"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_bytes(target), "old report") << kind;
    EXPECT_EQ(folder.entry_count(), 1u) << kind;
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

TEST(ReportSaving, AReadOnlyFolderOrFileIsRefusedAndKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ScratchFolder folder;
  const fs::path target = folder.path() / "report.xlsx";
  std::ofstream(target) << "old report";
  for (const fs::path& locked : {fs::path(target), folder.path()}) {
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);
    try {
      write_styled_report(small_storage(), target);
      ADD_FAILURE() << locked << ": no error";
    } catch (const ReportError& e) {
      EXPECT_EQ(e.kind(), ReportFailure::Refused) << e.what();
    }
    fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(read_bytes(target), "old report");
  }
}

TEST(ReportSaving, OtherBadTargetsAreOrdinaryFailures) {
  ScratchFolder folder;
  fs::create_directory(folder.path() / "folder.xlsx");
  for (const fs::path& target : {folder.path() / "folder.xlsx", folder.path() / "absent" / "r.xlsx"}) {
    try {
      write_styled_report(small_storage(), target);
      ADD_FAILURE() << target << ": no error";
    } catch (const ReportError& e) {
      EXPECT_EQ(e.kind(), ReportFailure::Other) << e.what();
      EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(write_styled_report(analysis::ResultsStorage{}, folder.path() / "empty.xlsx"),
               ReportError);
  EXPECT_FALSE(fs::exists(folder.path() / "empty.xlsx"));
}

TEST(ReportSaving, ExportFallsBackToThePlainWorkbookWithoutStyling) {
  ScratchFolder folder;
  const ExportResult styled = export_report(small_storage(), folder.path() / "a.xlsx");
  EXPECT_EQ(styled.kind, ReportKind::Styled);
  EXPECT_EQ(styled.sheet_count, 2u);
  const ExportResult plain =
      export_report(small_storage(), folder.path() / "b.xlsx", ReportCapabilities{false});
  EXPECT_EQ(plain.kind, ReportKind::Plain);
  EXPECT_EQ(plain.sheet_count, 2u);
  EXPECT_TRUE(is_zip(read_bytes(folder.path() / "b.xlsx")));
  EXPECT_EQ(styled_report_log_line(folder.path() / "a.xlsx"), "💾 Расширенный отчёт сохранён: a.xlsx");
}

}  // namespace
}  // namespace trelmor::report
