// A file read a few bytes at a time must give what the same text read as a whole gives: the
// same table, or the same error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/io/csv_reader.h"
#include "common/io/read_error.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using testing_support::ScratchFolder;
using testing_support::write_bytes;

// The table as text: names, storage types and every cell, or the error message.
std::string describe(const std::function<Table()>& read) {
  std::string out;
  try {
    const Table table = read();
    for (size_t c = 0; c < table.column_count(); ++c) {
      const Column& column = table.column(c);
      out += table.name(c).text + " " + std::string(column_type_name(column.type())) + ":";
      for (size_t r = 0; r < column.size(); ++r) {
        const Cell cell = column.cell(r);
        out += " ";
        if (is_missing_cell(cell))
          out += "<missing>";
        else if (const auto* t = std::get_if<std::string>(&cell))
          out += "[" + *t + "]";
        else if (const auto* i = std::get_if<int64_t>(&cell))
          out += std::to_string(*i);
        else if (const auto* d = std::get_if<double>(&cell))
          out += std::to_string(*d);
      }
      out += "\n";
    }
  } catch (const ReadError& e) {
    out = std::string("error: ") + e.what();
  }
  return out;
}

void expect_same_in_windows(const std::string& csv) {
  ScratchFolder folder;
  const auto path = folder.path() / "t.csv";
  write_bytes(path, csv);
  const std::string whole = describe([&] { return read_csv_text(csv, "t.csv"); });
  for (const size_t window : {1, 2, 3, 4, 5, 7, 8, 13, 64, 4096}) {
    SCOPED_TRACE("window of " + std::to_string(window) + " bytes");
    EXPECT_EQ(describe([&] { return read_csv_file_in_windows(path, window); }), whole);
  }
}

TEST(CsvFileWindows, RecordsSplitAnywhereReadAsWhole) {
  const std::vector<std::string> cases = {
      "a,b\r\n1,\"x\r\ny\"\r\n2,\"\"\"q\"\"\"\r\n3,\"ab\"cd\r\n",
      "\xEF\xBB\xBF"
      "a,b\r1,2\r\r  \r3,4",
      "\n\n \t\nname,n\nЖук,1\n\xF0\x9F\x98\x80,2.5\n,\n,,,\nNULL,x\n",
      "n,m\n007,1\n1.50,2\n\n3,3\nA-1,4\n4,\"5\"\n",
      "q\n\"\"\n\"a\"\"\"\n\"\n\"\n\"\"\"\"\n",
      "Дата,Категория\r\n2022-01-01,Одежда\r\n2022-01-02,\"Спорт, отдых\"\r\n",
      "a\n\"x\n\"\"\n\"y\n",       // ends inside quotes
      "a,b\n1,2\n\xD0\x96\xD0\n",  // cut character
      "a\n1\n\xE2\x82\xAC\xFF\n2\n\"never closed\n",
      "a\n\"x\n\xFF",
      "\xEF\xBB\xBF",
      "\r\n\r\n",
      "",
      "one",
  };
  for (const std::string& csv : cases) {
    SCOPED_TRACE(csv);
    expect_same_in_windows(csv);
  }
}

// Enough rows for the columns to be sized from the first ones, with texts that turn numbers
// to text late and long texts of many-byte characters.
TEST(CsvFileWindows, ManyRowsReadAsWhole) {
  std::string csv = "id,amount,name\n";
  for (int i = 0; i < 3000; ++i) {
    csv += i % 7 == 0 ? "0" + std::to_string(i) : std::to_string(i);
    csv += i % 11 == 0 ? ",\"1,5\"" : "," + std::to_string(i % 13) + ".25";
    csv += ",Товар \"" + std::to_string(i % 40) + "\" ✓\n";
  }
  csv += "X-1,,\n";
  expect_same_in_windows(csv);
}

}  // namespace
}  // namespace trelmor
