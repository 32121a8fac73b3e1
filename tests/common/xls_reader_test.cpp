#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using namespace testing_support;
using T = ColumnType;

// Points the process's temp folder at a scratch folder while alive.
class TempFolderOverride {
 public:
  explicit TempFolderOverride(const std::filesystem::path& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderOverride() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

bool is_empty_folder(const std::filesystem::path& folder) {
  return std::filesystem::directory_iterator(folder) == std::filesystem::directory_iterator();
}

std::string read_failure(const std::string& bytes) {
  try {
    read_xls_bytes(bytes, "old.xls");
  } catch (const ReadError& e) {
    return e.what();
  }
  return "(read without error)";
}

TEST(XlsReader, EveryCellKindOfTheLibreOfficeConversion) {
  std::vector<ExpectedColumn> expected = expected_types_columns();
  // freexl reports formula cells as empty, and LibreOffice stores TRUE and FALSE as formulas.
  expected[3] = {"InStock", T::Float64, {"-", "-", "-", "-"}};
  expected[7] = {"Mixed", T::Mixed, {"1", "'x'", "2.5", "-"}};
  expected.push_back({"Calc", T::Float64, {"-", "-", "-", "-"}});
  expected.push_back({"Label", T::Float64, {"-", "-", "-", "-"}});
  expect_table(read_xls_file(data_path("xls/types.xls")), expected);
}

TEST(XlsReader, LayoutAndDateSystemMatchTheXlsxOriginals) {
  expect_table(read_xls_file(data_path("xls/layout.xls")), expected_layout_columns());
  expect_table(read_xls_file(data_path("xls/mac_1904.xls")),
               {
                   {"When", T::DateTime, {"2024-03-05T00:00:00", "1904-01-02T12:00:00"}},
                   {"Count", T::Int64, {"100", "5"}},
               });
}

TEST(XlsReader, BytesLeaveNoFileBehind) {
  ScratchFolder folder;
  const TempFolderOverride temp(folder.path());
  const std::string bytes = read_bytes(data_path("xls/layout.xls"));
  expect_table(read_xls_bytes(bytes, "upload.xls"), expected_layout_columns());
  EXPECT_TRUE(is_empty_folder(folder.path()));
  EXPECT_NE(read_failure(bytes.substr(0, 1024)), "(read without error)");
  EXPECT_TRUE(is_empty_folder(folder.path()));
}

TEST(XlsReader, DamagedFilesEndInReadErrors) {
  const std::string signature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const std::string valid = read_bytes(data_path("xls/types.xls"));
  struct Case {
    std::string name;
    std::string bytes;
    std::string message_start;
  };
  const std::vector<Case> cases = {
      {"signature only", signature, "old.xls: not a readable XLS workbook: "},
      {"signature and zeros", signature + std::string(4096, '\0'),
       "old.xls: not a readable XLS workbook: "},
      {"truncated", valid.substr(0, valid.size() / 2), "old.xls: not a readable XLS workbook: "},
      {"a zip under an xls name", read_bytes(data_path("xlsx/layout.xlsx")),
       "old.xls: not a readable XLS workbook: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = read_failure(c.bytes);
    EXPECT_TRUE(message.starts_with(c.message_start)) << message;
  }
}

// Files on which libfreexl itself crashes or reads past its buffers: the reader's process
// lives on, and the failure is a ReadError naming the file.
TEST(XlsReader, FilesThatBreakTheLibraryEndInReadErrors) {
  ScratchFolder folder;
  const TempFolderOverride temp(folder.path());
  for (const std::string name : {"xls-segv.xls", "xls-stack-underflow.xls"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path path = data_path("xls/damaged/" + name);
    const std::string bytes = read_bytes(path);
    const std::function<Table()> reads[] = {[&] { return read_xls_file(path); },
                                            [&] { return read_xls_bytes(bytes, name); },
                                            [&] { return read_workbook_bytes(bytes, name); }};
    for (const auto& read : reads) {
      try {
        read();
        ADD_FAILURE() << "read without error";
      } catch (const ReadError& e) {
        // Under AddressSanitizer the over-read ends the child; without it the library may
        // notice the damage itself.
        EXPECT_TRUE(std::string(e.what()).starts_with(name + ": ")) << e.what();
        EXPECT_GT(std::string(e.what()).size(), name.size() + 20) << e.what();
      }
    }
  }
  EXPECT_TRUE(is_empty_folder(folder.path()));
  // The reading process still reads.
  expect_table(read_xls_file(data_path("xls/layout.xls")), expected_layout_columns());
}

TEST(XlsReader, MissingFileNamesTheFile) {
  try {
    read_xls_file(data_path("xls/no_such_file.xls"));
    FAIL() << "no error";
  } catch (const ReadError& e) {
    EXPECT_EQ(std::string(e.what()), "no_such_file.xls: cannot open the file");
  }
}

}  // namespace
}  // namespace trelmor
