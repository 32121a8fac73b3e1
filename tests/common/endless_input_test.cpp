// An input without an end (a link to /dev/zero under a table's name) ends in a read error
// naming the file, not in memory exhaustion.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/io/detail/file_bytes.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/support/files.h"
#include "tests/support/read_failure.h"

namespace trelmor {
namespace {

using test_support::failure_of;

namespace fs = std::filesystem;

TEST(EndlessInput, IsAReadErrorNamingTheFile) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  test_support::ScratchFolder folder;
  for (const char* name : {"zero.csv", "zero.xls", "zero.xlsx"})
    fs::create_symlink("/dev/zero", folder.path() / name);
  const fs::path dir = folder.path();
  struct Case {
    const char* name;
    std::function<void()> read;
    std::string expected;
  };
  const Case cases[] = {
      // The size limit of a streamed input, lowered from its default (a quarter of memory).
      {"text", [&] { FileBytes bytes(dir / "zero.csv", 1 << 20); },
       "zero.csv: cannot read the file: the input did not end within its first 1 MiB"},
      {"text, under a byte count", [&] { FileBytes bytes(dir / "zero.csv", 4000); },
       "zero.csv: cannot read the file: the input did not end within its first 4000 bytes"},
      // A workbook's first bytes refuse it before the rest is read.
      {"workbook", [&] { read_workbook_file(dir / "zero.xls"); },
       "zero.xls: the file is not an Excel workbook (neither XLSX nor XLS)"},
      {"workbook, XLSX name", [&] { read_workbook_file(dir / "zero.xlsx"); },
       "zero.xlsx: the file is not an Excel workbook (neither XLSX nor XLS)"},
      {"XLS reader", [&] { read_xls_file(dir / "zero.xls"); },
       "zero.xls: not a readable XLS workbook: it does not start as one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_of(c.read), c.expected);
  }
}

}  // namespace
}  // namespace trelmor
