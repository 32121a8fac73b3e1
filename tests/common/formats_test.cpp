/*
 * Checks that a workbook's kind is told from its first bytes and that this choice, not the file
 * name, picks the reader. The same fixture bytes go in from memory and from files with misleading
 * endings and must yield the same table. Input that is no workbook must fail with an exact
 * message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/io/detail/formats.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/common/workbook_test_support.h"
#include "tests/support/read_failure.h"

namespace trelmor {
namespace {

using test_support::failure_of;

using namespace testing_support;

TEST(WorkbookFormat, ToldFromTheFirstBytes) {
  struct Case {
    std::string bytes;
    WorkbookFormat expected;
  };
  // Two different four-byte openings lead to Xlsx, yet "PK" with other bytes after it does not.
  // The Xls opening needs all eight bytes: the same text cut to seven is Unknown.
  const std::vector<Case> cases = {
      {std::string("PK\x03\x04", 4) + "rest", WorkbookFormat::Xlsx},
      {std::string("PK\x05\x06", 4) + std::string(18, '\0'), WorkbookFormat::Xlsx},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", WorkbookFormat::Xls},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A", WorkbookFormat::Unknown},
      {"PK\x03", WorkbookFormat::Unknown},
      {std::string("PK\x01\x02", 4), WorkbookFormat::Unknown},
      {"a,b,c\n1,2,3\n", WorkbookFormat::Unknown},
      {"", WorkbookFormat::Unknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(detect_workbook_format(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
  EXPECT_EQ(detect_workbook_format(read_bytes(data_path("xlsx/layout.xlsx"))),
            WorkbookFormat::Xlsx);
  EXPECT_EQ(detect_workbook_format(read_bytes(data_path("xls/layout.xls"))), WorkbookFormat::Xls);
}

TEST(WorkbookReader, BytesDecideTheReaderNotTheName) {
  // Both fixtures are held to one list of expected columns, so the two readers must agree on the
  // table.
  const std::vector<std::string> fixtures = {"xlsx/layout.xlsx", "xls/layout.xls"};
  ScratchFolder folder;
  for (const std::string& fixture : fixtures) {
    SCOPED_TRACE(fixture);
    const std::string bytes = read_bytes(data_path(fixture));
    // The name passed with the bytes ends in .xlsx for the XLS fixture too, so it must not steer
    // the choice.
    expect_table(read_workbook_bytes(bytes, "upload.xlsx"), expected_layout_columns());
    // Each format under the other's ending, and under none.
    for (const char* name : {"swapped.xls", "swapped.xlsx", "no_ending"}) {
      write_bytes(folder.path() / name, bytes);
      expect_table(read_workbook_file(folder.path() / name), expected_layout_columns());
    }
  }
}

TEST(WorkbookReader, OtherBytesAreNotAWorkbook) {
  ScratchFolder folder;
  write_bytes(folder.path() / "sales.xlsx", "a,b\n1,2\n");
  write_bytes(folder.path() / "empty.xls", "");
  struct Case {
    std::function<void()> read;
    std::string message;
  };
  // Empty input has a message of its own, apart from foreign content. Files are named without
  // their folder, and a file that cannot be opened adds the system's reason. The file lambdas hold
  // the folder by reference, so it has to outlive this list.
  const std::vector<Case> cases = {
      {[] { read_workbook_bytes("a,b\n1,2\n", "sales.xlsx"); },
       "sales.xlsx: the file is not an Excel workbook (neither XLSX nor XLS)"},
      {[] { read_workbook_bytes("", "empty.xls"); },
       "empty.xls: the file is empty, not an Excel workbook"},
      {[&] { read_workbook_file(folder.path() / "sales.xlsx"); },
       "sales.xlsx: the file is not an Excel workbook (neither XLSX nor XLS)"},
      {[&] { read_workbook_file(folder.path() / "empty.xls"); },
       "empty.xls: the file is empty, not an Excel workbook"},
      {[&] { read_workbook_file(folder.path() / "absent.xlsx"); },
       "absent.xlsx: cannot open the file (No such file or directory)"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure_of(c.read), c.message);
}

}  // namespace
}  // namespace trelmor
