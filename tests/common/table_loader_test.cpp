/*
 * Checks how a file is routed to a reader: its name chooses between workbook and CSV, and for a
 * workbook the content then decides the format. Each test writes its files into a scratch folder
 * and loads them from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/io/read_error.h"
#include "common/io/table_loader.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using namespace testing_support;

TEST(TableLoader, LowerCaseWorkbookEndingsReadWorkbooks) {
  ScratchFolder folder;
  // The ending picks the workbook reader; the bytes pick XLSX or XLS.
  for (const char* name : {"a.xlsx", "a.xls"}) {
    // Each name gets both formats, so two of the four rounds have an ending that contradicts the
    // content and must still load the same table.
    for (const char* fixture : {"xlsx/layout.xlsx", "xls/layout.xls"}) {
      SCOPED_TRACE(std::string(name) + " holding " + fixture);
      write_bytes(folder.path() / name, read_bytes(data_path(fixture)));
      expect_table(load_table_file(folder.path() / name), expected_layout_columns());
    }
  }
}

TEST(TableLoader, CsvTextUnderAWorkbookEndingIsNotAWorkbook) {
  ScratchFolder folder;
  write_bytes(folder.path() / "sales.xlsx", "a,b\n1,2\n");
  try {
    load_table_file(folder.path() / "sales.xlsx");
    FAIL() << "read without error";
  } catch (const ReadError& e) {
    // There is no fallback to CSV, and the message names the file without its folder.
    EXPECT_EQ(std::string(e.what()),
              "sales.xlsx: the file is not an Excel workbook (neither XLSX nor XLS)");
  }
}

TEST(TableLoader, OtherEndingsAreReadAsCsv) {
  ScratchFolder folder;
  // Upper-case and longer endings are not workbook endings: the CSV reader takes them.
  for (const char* name : {"sales.XLSX", "sales.Xls", "sales.xlsx.csv", "sales.xlsxx", "sales"}) {
    SCOPED_TRACE(name);
    write_bytes(folder.path() / name, "a,b\n1,2\n");
    const Table table = load_table_file(folder.path() / name);
    EXPECT_EQ(table.name_texts(), (std::vector<std::string>{"a", "b"}));
  }
}

}  // namespace
}  // namespace trelmor
