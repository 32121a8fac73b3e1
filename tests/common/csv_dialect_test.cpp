// Spreadsheet CSV dialects: what a file's bytes suggest, the text rewritten in the strict
// dialect, and how the loader reads and names such files.
#include "common/io/csv_dialect.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/io/read_error.h"
#include "common/io/table_loader.h"

namespace trelmor {
namespace {

// The two string literals are joined at compile time, so the macro has to expand to a quoted path.
const std::filesystem::path kData = TRELMOR_TEST_DATA "/csv";

// Takes unsigned bytes so that values above 0x7F can be listed as they are, where a plain char may
// be signed and the braces would refuse them.
std::string cp1251(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The process id in the name keeps test programs running at the same time off each other's files.
// The stream is a temporary, so the file is closed and complete before the path is returned.
// Removing the file is left to the caller.
std::filesystem::path scratch_file(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("csv-dialect-" + std::to_string(::getpid()) + "-" + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(CsvDialect, DetectedFromTheFirstLines) {
  struct Case {
    const char* what;
    std::string bytes;
    CsvDialect expected;
  };
  const std::string cyrillic_a = cp1251({0xC0});  // "А" in Windows-1251
  // A decimal comma is suggested only by a number that has one: "1;2,5" gives Comma, while "1;2"
  // has no fraction and stays with Point. In the quoted case the only separator outside quotes is
  // the comma, so the strict dialect is kept despite two semicolons.
  const Case cases[] = {
      {"strict", "a,b\n1,2.5\n", {}},
      {"semicolon, decimal comma", "a;b\n1;2,5\n", {CsvEncoding::Utf8, ';', CsvDecimal::Comma}},
      {"semicolon, decimal point", "a;b\n1;2.5\n", {CsvEncoding::Utf8, ';', CsvDecimal::Point}},
      {"tab", "a\tb\n1\t2,5\n", {CsvEncoding::Utf8, '\t', CsvDecimal::Comma}},
      {"quoted separators do not count", "\"a;b\",c\n\"1;2\",3\n", {}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "a;b\n1;2\n",
       {CsvEncoding::Utf8, ';', CsvDecimal::Point}},
      {"Windows-1251",
       cyrillic_a + ";b\n1;2,5\n",
       {CsvEncoding::Windows1251, ';', CsvDecimal::Comma}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detect_csv_dialect(c.bytes), c.expected)
        << describe_csv_dialect(detect_csv_dialect(c.bytes));
  }
}

TEST(CsvDialect, RewrittenInTheStrictDialect) {
  struct Case {
    const char* what;
    std::string bytes;
    CsvDialect dialect;
    std::string strict;
  };
  // Only a whole field that reads as a number has its comma changed: 10,5 becomes 10.5, but
  // "1,2,3" is text and is quoted, since the comma now separates fields. "1," and ",5" lack digits
  // on one side and count as text too. CRLF line ends come out as a single LF.
  const Case cases[] = {
      {"decimal commas become points, texts keep theirs",
       "Товар;Цена;Код\nЧай, чёрный;10,5;1,2,3\n",
       {CsvEncoding::Utf8, ';', CsvDecimal::Comma},
       "Товар,Цена,Код\n\"Чай, чёрный\",10.5,\"1,2,3\"\n"},
      {"quotes holding the separator, doubled quotes, CRLF",
       "a;b\r\n\"x;y\";\"say \"\"hi\"\"\"\r\n",
       {CsvEncoding::Utf8, ';', CsvDecimal::Point},
       "a,b\n\"x;y\",\"say \"\"hi\"\"\"\n"},
      {"signs and exponents",
       "v\n-1,5\n+2,0E-3\n1,\n,5\n",
       {CsvEncoding::Utf8, ';', CsvDecimal::Comma},
       "v\n-1.5\n+2.0E-3\n\"1,\"\n\",5\"\n"},
      {"Windows-1251 to UTF-8",
       cp1251({0xCF, 0xF0, 0xE8, ';', 0xA8, '\n', '1', ';', '2', '\n'}),
       {CsvEncoding::Windows1251, ';', CsvDecimal::Point},
       "При,Ё\n1,2\n"},
      {"a trailing separator keeps its empty field",
       "a;b;\n1;2;\n",
       {CsvEncoding::Utf8, ';', CsvDecimal::Point},
       "a,b,\n1,2,\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(to_strict_csv(c.bytes, c.dialect, "f.csv"), c.strict);
  }
  // Byte 0x98 has no character in Windows-1251, so the text can't be converted.
  EXPECT_THROW(to_strict_csv(cp1251({'a', '\n', 0x98}), {CsvEncoding::Windows1251, ';'}, "f.csv"),
               ReadError);
}

// A Windows-1251 ';' file with decimal commas reads as its UTF-8 comma twin does.
TEST(CsvDialect, ASpreadsheetFileReadsAsItsStrictTwin) {
  const CsvDialect dialect = suggested_csv_dialect(kData / "spreadsheet_1251.csv");
  EXPECT_EQ(dialect, (CsvDialect{CsvEncoding::Windows1251, ';', CsvDecimal::Comma}));
  const Table read = load_table_file(kData / "spreadsheet_1251.csv", dialect);
  const Table twin = load_table_file(kData / "spreadsheet_utf8_twin.csv");
  // Names and row counts must match before the loops start, because these use the twin's sizes to
  // index both tables.
  ASSERT_EQ(read.name_texts(), twin.name_texts());
  ASSERT_EQ(read.row_count(), twin.row_count());
  for (size_t c = 0; c < twin.column_count(); ++c) {
    EXPECT_EQ(read.column(c).type(), twin.column(c).type()) << twin.name(c).text;
    for (size_t r = 0; r < twin.row_count(); ++r)
      EXPECT_EQ(read.column(c).cell(r), twin.column(c).cell(r)) << twin.name(c).text << r;
  }
}

// The encoding is told from the whole file, not only its first lines.
TEST(CsvDialect, AnEncodingThatShowsOnlyFurtherOn) {
  std::string bytes = "a;b\n";
  // These lines put 120,000 bytes of plain ASCII before the first byte that tells the encodings
  // apart. 0xC0 can't occur in UTF-8, so the suggestion has to change to Windows-1251.
  for (int i = 0; i < 20000; ++i) bytes += "1;2,5\n";
  bytes += cp1251({0xC0, ';', '3', '\n'});
  const auto path = scratch_file("late.csv", bytes);
  EXPECT_EQ(suggested_csv_dialect(path).encoding, CsvEncoding::Windows1251);
  EXPECT_EQ(load_table_file(path, suggested_csv_dialect(path)).row_count(), 20001u);
  std::filesystem::remove(path);
}

TEST(CsvDialect, StrictReadingNamesWhatItCannotRead) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;  // a part of the ReadError's message
  };
  // Read with commas, the header "Дата;Сумма" is one field, while "2024-01-05;1,5" splits at its
  // decimal comma into two, so every data line is too wide. The ZIP case passes its length because
  // the bytes contain zeros, at which a plain literal would be cut short.
  const Case cases[] = {
      {"every data line has too many fields", "Дата;Сумма\n2024-01-05;1,5\n2024-01-06;2,5\n",
       "every data line has more fields than the header, so no row was read; the file seems to "
       "be written as UTF-8, separator ';', decimal comma (read it so with --csv-encoding utf-8 "
       "--csv-separator ';' --csv-decimal comma)"},
      {"an XLS workbook named .csv", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest",
       "the file is an XLS workbook, not CSV text"},
      {"an XLSX workbook named .csv", std::string("PK\x03\x04\x14\0\0\0", 8),
       "the file is an XLSX workbook or another ZIP archive, not CSV text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = scratch_file("strict.csv", c.bytes);
    try {
      load_table_file(path);
      // Reached only when loading succeeds; without it a file that was wrongly accepted would pass
      // the test unnoticed.
      ADD_FAILURE() << "read without an error";
    } catch (const ReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    std::filesystem::remove(path);
  }
  // A header alone is still a table without rows.
  const auto header_only = scratch_file("header.csv", "a;b\n\n");
  // "a;b" is again a single field here, but with no data lines there is none that is too wide, so
  // loading succeeds.
  EXPECT_EQ(load_table_file(header_only).row_count(), 0u);
  std::filesystem::remove(header_only);
}

TEST(CsvDialect, CommandLineOptions) {
  CsvDialect d;
  EXPECT_TRUE(set_csv_dialect_option("--csv-encoding", "windows-1251", d));
  EXPECT_TRUE(set_csv_dialect_option("--csv-separator", "tab", d));
  EXPECT_TRUE(set_csv_dialect_option("--csv-decimal", "comma", d));
  // Each call sets its own part of the dialect and leaves the others, so the three options add up.
  EXPECT_EQ(d, (CsvDialect{CsvEncoding::Windows1251, '\t', CsvDecimal::Comma}));
  // An option that isn't about the dialect returns false, so a caller can tell it from a known
  // option with a bad value, which throws.
  EXPECT_FALSE(set_csv_dialect_option("--json", "x", d));
  EXPECT_THROW(set_csv_dialect_option("--csv-separator", "|", d), std::invalid_argument);
  EXPECT_THROW(set_csv_dialect_option("--csv-encoding", "koi8-r", d), std::invalid_argument);
}

}  // namespace
}  // namespace trelmor
