/*
 * Feeds CSV text and stored files to the reader and compares what comes out with expected tables
 * or exact error messages. Well-formed text goes through read() into a Table that expect_table()
 * checks column by column, and faulty text goes through read_error(), which turns the exception
 * into a string. The cases pin the rules for quoting, line breaks, blank, long and short lines,
 * missing markers, column typing and size limits. The endless-header test works one level lower:
 * it hands generated windows to read_csv_header() and catches the raw CsvFault. The file tests at
 * the end use read_csv_file().
 */
#include "common/io/csv_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/io/detail/csv_record_walk.h"
#include "common/io/detail/csv_rows.h"
#include "common/io/read_error.h"
#include "tests/support/counted_windows.h"

namespace trelmor {
namespace {

using Cells = std::vector<Cell>;
const Cell M{};  // a missing cell

// The type is stated apart from the cells because the cells cannot always show it: a column of
// nothing but missing cells is Float64. The number of cells doubles as the expected row count.
struct ExpectedColumn {
  std::string name;
  ColumnType type;
  Cells cells;
};

Cell text(const char* s) { return std::string(s); }
Cell whole(int64_t v) { return v; }

Table read(std::string_view csv) { return read_csv_text(csv, "t.csv"); }

// Returns a marker instead of failing when nothing is thrown, so the caller's comparison prints it
// beside the expected message. Exceptions other than ReadError pass through and fail the test.
std::string read_error(std::string_view csv) {
  try {
    read(csv);
  } catch (const ReadError& e) {
    return e.what();
  }
  return "(no error)";
}

// The ASSERT checks guard the indexing that follows them: a wrong column or row count returns from
// here before expected[c] or its cells are read out of range. That return ends this call but not
// the caller, so later cases still run.
void expect_table(const Table& table, const std::vector<ExpectedColumn>& expected) {
  ASSERT_EQ(table.column_count(), expected.size());
  for (size_t c = 0; c < expected.size(); ++c) {
    SCOPED_TRACE("column " + std::to_string(c));
    EXPECT_EQ(table.name(c).text, expected[c].name);
    const Column& column = table.column(c);
    // Compared by name so that a mismatch prints readable types.
    EXPECT_EQ(column_type_name(column.type()), column_type_name(expected[c].type));
    ASSERT_EQ(column.size(), expected[c].cells.size());
    for (size_t r = 0; r < column.size(); ++r)
      EXPECT_EQ(column.cell(r), expected[c].cells[r]) << "row " << r;
  }
}

struct TableCase {
  const char* what;
  std::string csv;
  std::vector<ExpectedColumn> expected;
};

void run_cases(const std::vector<TableCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_table(read(c.csv), c.expected);
  }
}

TEST(CsvReader, Quoting) {
  using T = ColumnType;
  // Quotes have meaning when they open a field; after the closing quote the rest is taken as it
  // stands. So "a""b"x"y gives a, one quote from the doubled pair, b, then x"y unchanged. Typing
  // happens after the quotes are gone, which is why "3"4 is the number 34 and a quoted empty field
  // is missing.
  run_cases({
      {"separator inside quotes",
       "a,b\n\"1,5\",x\n",
       {{"a", T::Text, {text("1,5")}}, {"b", T::Text, {text("x")}}}},
      {"doubled quotes",
       "a\n\"say \"\"hi\"\"\"\n\"\"\"\"\n",
       {{"a", T::Text, {text("say \"hi\""), text("\"")}}}},
      {"LF inside quotes",
       "a,b\n\"l1\nl2\",2\n",
       {{"a", T::Text, {text("l1\nl2")}}, {"b", T::Int64, {whole(2)}}}},
      {"CRLF inside quotes",
       "a,b\r\n\"l1\r\nl2\",2\r\n",
       {{"a", T::Text, {text("l1\r\nl2")}}, {"b", T::Int64, {whole(2)}}}},
      {"characters after the closing quote",
       "a,b\n\"ab\"cd,\"x\" \n\"a\"\"b\"x\"y,1\n",
       {{"a", T::Text, {text("abcd"), text("a\"bx\"y")}}, {"b", T::Text, {text("x "), text("1")}}}},
      {"a quote inside an unquoted field is text", "a\nab\"c\n", {{"a", T::Text, {text("ab\"c")}}}},
      {"quoted numbers are numbers",
       "a,b\n\"12\",\"-1.5\"\n\"3\"4,2\n",
       {{"a", T::Int64, {whole(12), whole(34)}}, {"b", T::Float64, {-1.5, 2.0}}}},
      {"quoted empty field is missing",
       "a,b\n\"\",1\n",
       {{"a", T::Float64, {M}}, {"b", T::Int64, {whole(1)}}}},
      {"quoted header names",
       "\"x,y\",\"say \"\"q\"\"\"\n1,2\n",
       {{"x,y", T::Int64, {whole(1)}}, {"say \"q\"", T::Int64, {whole(2)}}}},
      {"trailing separator at the very end",
       "a,b\n1,",
       {{"a", T::Int64, {whole(1)}}, {"b", T::Float64, {M}}}},
  });
}

TEST(CsvReader, LineEndingsByteOrderMarkAndBlankLines) {
  using T = ColumnType;
  const std::vector<ExpectedColumn> one_two_three_four = {{"a", T::Int64, {whole(1), whole(3)}},
                                                          {"b", T::Int64, {whole(2), whole(4)}}};
  const std::string bom = "\xEF\xBB\xBF";
  // Each text must give the same two rows. LF, CRLF and lone CR may be mixed in one text, the last
  // line may lack its break, and lines that are empty or hold just spaces and tabs are skipped
  // before, between and after the rows.
  for (const std::string& csv :
       {std::string("a,b\n1,2\n3,4\n"), std::string("a,b\r\n1,2\r\n3,4\r\n"),
        std::string("a,b\r1,2\r3,4\r"), std::string("a,b\n1,2\r\n3,4"), bom + "a,b\n1,2\n3,4\n",
        bom + "\r\n\r\na,b\r1,2\r\r3,4",
        std::string("\n\n  \n\t\na,b\n\n1,2\n \t \n\r\n3,4\n\n\r\r")}) {
    SCOPED_TRACE(csv);
    expect_table(read(csv), one_two_three_four);
  }
  // A mark elsewhere than at the very start is text like any other.
  expect_table(read("a," + bom + "b\n1,2\n"),
               {{"a", T::Int64, {whole(1)}}, {bom + "b", T::Int64, {whole(2)}}});
  // A quoted empty line is a row, not a blank line.
  expect_table(read("a\n\"\"\n1\n"), {{"a", T::Int64, {M, whole(1)}}});
}

TEST(CsvReader, LongAndShortLines) {
  using T = ColumnType;
  // A trailing separator adds an empty field, so "7,8," has three fields under a two-column header
  // and is dropped like "3,4,5". A dropped line leaves no row at all, while a short one keeps its
  // row and is filled up with missing cells.
  run_cases({
      {"a line with more fields than the header is dropped",
       "a,b\n1,2\n3,4,5\n6,7\n7,8,\n",
       {{"a", T::Int64, {whole(1), whole(6)}}, {"b", T::Int64, {whole(2), whole(7)}}}},
      {"a dropped line may span lines",
       "a,b\n\"x\ny\",2,3\n6,7\n",
       {{"a", T::Int64, {whole(6)}}, {"b", T::Int64, {whole(7)}}}},
      {"a short line leaves the rest missing",
       "a,b,c\n1\n2,3\n",
       {{"a", T::Int64, {whole(1), whole(2)}},
        {"b", T::Int64, {M, whole(3)}},
        {"c", T::Float64, {M, M}}}},
  });
}

TEST(CsvReader, MissingMarkersQuotedOrNot) {
  using T = ColumnType;
  // Markers are matched exactly, with case and spaces counting: "None" is missing but "none" and "
  // NaN" are text. In the first case seven lines follow the header and six cells come out, because
  // the blank line is skipped while a marker still makes a row.
  run_cases({
      {"markers in a number column",
       "a\n1\nN/A\n\"NULL\"\n\n2\nnan\n#N/A\n",
       {{"a", T::Int64, {whole(1), M, M, whole(2), M, M}}}},
      {"NA stays text",
       "region,n\nNA,1\nEU,NaN\n\"None\",2\n",
       {{"region", T::Text, {text("NA"), text("EU"), M}},
        {"n", T::Int64, {whole(1), M, whole(2)}}}},
      {"near-markers are text", "a\nnone\n NaN\n", {{"a", T::Text, {text("none"), text(" NaN")}}}},
  });
}

TEST(CsvReader, ColumnTyping) {
  using T = ColumnType;
  // One type must fit the whole column: a single fraction, exponent form or number beyond int64
  // makes it Float64, and a single text makes it Text. The int64 limits have a case of their own
  // because a detour through double would round 9223372036854775807 up to 9223372036854775808.
  run_cases({
      {"whole, fractional and text columns",
       "i,f,t,e\n1,1.5,x,1e3\n-2,2,3,\n",
       {{"i", T::Int64, {whole(1), whole(-2)}},
        {"f", T::Float64, {1.5, 2.0}},
        {"t", T::Text, {text("x"), text("3")}},
        {"e", T::Float64, {1000.0, M}}}},
      {"forms parse_number accepts",
       "a\n+5\n 7 \n.5\n5.\n-0.0\n",
       {{"a", T::Float64, {5.0, 7.0, 0.5, 5.0, -0.0}}}},
      {"too large for int64", "a\n99999999999999999999\n1\n", {{"a", T::Float64, {1e20, 1.0}}}},
      {"int64 limits stay exact",
       "a\n9223372036854775807\n-9223372036854775808\n",
       {{"a", T::Int64, {whole(INT64_MAX), whole(INT64_MIN)}}}},
      {"no dates, no thousands, no words",
       "d,k,w\n2024-03-05,\"1,000\",inf\n",
       {{"d", T::Text, {text("2024-03-05")}},
        {"k", T::Text, {text("1,000")}},
        {"w", T::Text, {text("inf")}}}},
      {"a column with nothing present is float64",
       "a,b\n,1\nNULL,2\n",
       {{"a", T::Float64, {M, M}}, {"b", T::Int64, {whole(1), whole(2)}}}},
  });
}

TEST(CsvReader, NumberColumnTurningTextKeepsEarlierTextsExactly) {
  // Enough rows for the reader to size its storage and to span several blocks of work, with
  // blank and dropped lines among them that a second look at the text must skip the same way.
  std::string csv = "code,amount,note\n";
  const size_t rows = 20000;
  // Gives code the repeating values 007, 1.50 and empty. Both texts read as numbers, so the column
  // looks numeric until A-1 in the last row, and its leading and trailing zeros would be lost if
  // the texts were rebuilt from the numbers.
  for (size_t i = 0; i < rows; ++i) {
    csv += (i % 3 == 0) ? "007" : (i % 3 == 1) ? "1.50" : "";
    csv += i % 5 == 0 ? ",\"1\"0" : ",2";
    csv += ",x\n";
    // Adds an empty line, a line of spaces and a line of four fields under three columns. None of
    // them makes a row, so the row count stays at rows + 1, the one being the A-1 line.
    if (i % 1000 == 0) csv += "\n  \n9,9,9,9\n";
  }
  csv += "A-1,3,y\n";
  const Table table = read(csv);
  ASSERT_EQ(table.row_count(), rows + 1);
  const Column& code = table.column("code");
  ASSERT_EQ(code.type(), ColumnType::Text);
  for (size_t i = 0; i < rows; ++i) {
    if (i % 3 == 2) {
      EXPECT_TRUE(code.is_missing(i)) << i;
    } else {
      EXPECT_EQ(code.text_at(i), i % 3 == 0 ? "007" : "1.50") << i;
    }
  }
  EXPECT_EQ(code.text_at(rows), "A-1");
  // Codes follow first appearance, as in a column that was text from the start.
  EXPECT_EQ(code.dictionary().values(), (std::vector<std::string>{"007", "1.50", "A-1"}));
  // The late text in code must not affect its neighbour: "1"0 joins to 10 and the column stays
  // whole numbers.
  EXPECT_EQ(table.column("amount").type(), ColumnType::Int64);
  EXPECT_EQ(table.column("amount").cell(0), whole(10));
}

TEST(CsvReader, LateTextAfterFractionsAndQuotedPieces) {
  using T = ColumnType;
  // The text kept is the field without its quotes but otherwise as written: "2"0 becomes 20, while
  // 1.10 and -3e2 keep their spelling instead of turning into 1.1 and -300.
  run_cases({{"fractions, a joined quoted piece, then text",
              "a\n1.10\n\"2\"0\n-3e2\nx\n",
              {{"a", T::Text, {text("1.10"), text("20"), text("-3e2"), text("x")}}}}});
}

TEST(CsvReader, HeaderNames) {
  const Table table = read("a,a,,b,,NaN,1\n");
  // A repeated name gets a numbered suffix and an empty one is named after its zero-based
  // position, hence 2 and 4. NaN is a missing marker in a cell but an ordinary name here.
  EXPECT_EQ(table.name_texts(),
            (std::vector<std::string>{"a", "a.1", "Unnamed: 2", "b", "Unnamed: 4", "NaN", "1"}));
  EXPECT_FALSE(table.name(6).number.has_value());  // header cells are names, never numbers
  EXPECT_EQ(table.row_count(), 0u);
}

TEST(CsvReader, HeaderOnly) {
  for (const char* csv : {"a,b\n", "a,b", "\n a \t,b\r\n\r\n  \n"}) {
    SCOPED_TRACE(csv);
    const Table table = read(csv);
    EXPECT_EQ(table.column_count(), 2u);
    EXPECT_EQ(table.row_count(), 0u);
  }
  EXPECT_EQ(read("\n a \t,b\n").name(0).text, " a \t");  // names are not trimmed
}

TEST(CsvReader, Errors) {
  struct Case {
    std::string csv;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "t.csv: the file has no columns"},
      {"\n\r\n \t\n", "t.csv: the file has no columns"},
      {"\xEF\xBB\xBF", "t.csv: the file has no columns"},
      {"\xEF\xBB\xBF\n\n", "t.csv: the file has no columns"},
      {"a,b\n1,\"abc\n2,3\n",
       "t.csv: line 2: a quoted field is not closed before the end of the file"},
      {"\"a,b\n1,2\n", "t.csv: line 1: a quoted field is not closed before the end of the file"},
      {"a\r\n\"x\"\"\r\n",
       "t.csv: line 2: a quoted field is not closed before the end of the file"},
      {"a\nb\n\xCF\n", "t.csv: line 3: the text is not valid UTF-8 (byte 0xCF)"},
      {"a\n\xD0Z\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xD0)"},
      {"a\n\x80\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0x80)"},
      {"a\n\xC0\x80\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xC0)"},
      {"a\n\xE0\x80\xAF\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xE0)"},
      {"a\n\xF0\x80\x80\xAF\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xF0)"},
      {"a\n\xED\xA0\x80\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xED)"},
      {"a\n\xF4\x90\x80\x80\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xF4)"},
      {"a\n\xF5\x80\x80\x80\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xF5)"},
      {"a\n\xFF\n", "t.csv: line 2: the text is not valid UTF-8 (byte 0xFF)"},
      {"a\nok\xE2\x82", "t.csv: line 2: the text is not valid UTF-8 (byte 0xE2)"},
      {"a\r1\r\xFF", "t.csv: line 3: the text is not valid UTF-8 (byte 0xFF)"},
      {"a\r\n1\r\n\r\n\xFF", "t.csv: line 4: the text is not valid UTF-8 (byte 0xFF)"},
      // Line numbers count the lines inside a quoted field too.
      {"a,b\n1,\"x\ny\r\nz\xFF\"\n", "t.csv: line 4: the text is not valid UTF-8 (byte 0xFF)"},
      // Bad bytes are reported before a quote left open above them.
      {"a\n\"x\n\xFF", "t.csv: line 3: the text is not valid UTF-8 (byte 0xFF)"},
      // City names in the single-byte Cyrillic code page (cp1251): "Москва".
      {"city,n\n\xCC\xEE\xF1\xEA\xE2\xE0,1\n",
       "t.csv: line 2: the text is not valid UTF-8 (byte 0xCC)"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_error(c.csv), c.message) << c.csv;
}

TEST(CsvReader, ValidUtf8PassesThrough) {
  // The characters sit at the edges of the valid ranges: U+D7FF and U+E000 on either side of the
  // surrogates, and U+10FFFF, the last code point.
  const char* csv =
      "Город,€,\xF0\x9F\x98\x80\n"
      "Москва,\xED\x9F\xBF\xEE\x80\x80,\xF4\x8F\xBF\xBF\xEF\xBF\xBD\n";
  expect_table(read(csv),
               {{"Город", ColumnType::Text, {text("Москва")}},
                {"€", ColumnType::Text, {text("\xED\x9F\xBF\xEE\x80\x80")}},
                {"\xF0\x9F\x98\x80", ColumnType::Text, {text("\xF4\x8F\xBF\xBF\xEF\xBF\xBD")}}});
}

TEST(CsvReader, Utf8IsCheckedAcrossLongTexts) {
  // The check works in pieces; a character cut by a piece boundary is still whole, and a bad
  // byte far into the text gets its own line.
  std::string csv = "abc\n";
  while (csv.size() < 600000) csv += "\xD0\x96\xF0\x9F\x98\x80x\n";  // 2 + 4 + 1 bytes and a break
  // Counts the header too. The 4 header bytes are followed by 8-byte lines, so 600004 bytes make
  // 75001 lines, 75000 rows, and a last row at index lines - 2.
  const size_t lines = 1 + (csv.size() - 4) / 8;
  const Table table = read(csv);
  EXPECT_EQ(table.row_count(), lines - 1);
  EXPECT_EQ(table.column(0).text_at(lines - 2), "\xD0\x96\xF0\x9F\x98\x80x");
  // Cuts a four-byte character after three bytes. It starts a new line after the last break, hence
  // lines + 1 in the message.
  csv += "\xF0\x9F\x98";
  EXPECT_EQ(read_error(csv), "t.csv: line " + std::to_string(lines + 1) +
                                 ": the text is not valid UTF-8 (byte 0xF0)");
}

TEST(CsvReader, ShortLinesCannotBlowUpTheTable) {
  // 1000 columns and 2000 one-character lines: two million cells from 6 KB of text.
  std::string csv(999, ',');
  csv += "\n";
  for (int i = 0; i < 2000; ++i) csv += "1\n";
  const std::string message = read_error(csv);
  // Checks that the message begins this way and leaves the line number open, so the exact row at
  // which the reader gives up may change.
  EXPECT_EQ(message.rfind("t.csv: line ", 0), 0u) << message;
  EXPECT_NE(message.find("too short"), std::string::npos) << message;
  // Many short lines under a sensible header are fine.
  std::string sparse = "a,b,c,d,e,f,g,h\n";
  // Here 2000 rows of 8 columns make just 16000 cells, which must still be accepted.
  for (int i = 0; i < 2000; ++i) sparse += "1\n";
  EXPECT_EQ(read(sparse).row_count(), 2000u);
}

TEST(CsvReader, HeaderWithTooManyColumns) {
  EXPECT_EQ(read_error("\n" + std::string(16384, ',') + "\n"),
            "t.csv: line 2: the header has more than 16384 columns");
  EXPECT_EQ(read(std::string(1999, ',')).column_count(), 2000u);
}

// The header is read whole before any row: up to 8 MiB of it, line break included.
TEST(CsvReader, HeaderLengthIsBounded) {
  constexpr size_t kMost = size_t{8} << 20;
  const std::string too_long =
      "t.csv: the header line does not end within the first 8 MiB of the file";
  // Becomes a,a,a, and so on: longer than the length bound, but past the column limit after about
  // 32 KB, so the column message must win.
  std::string commas(kMost + 100, ',');
  for (size_t i = 0; i < commas.size(); i += 2) commas[i] = 'a';
  struct Case {
    std::string csv;
    std::string message;
  };
  // The first case is one byte over: kMost letters plus the line break. The others reach the bound
  // through a long quoted field, leading blank lines or text with no end.
  const std::vector<Case> cases = {
      {std::string(kMost, 'a') + "\n1\n", too_long},
      {std::string(kMost + 5, 'a'), too_long},
      {"\"" + std::string(kMost, 'a') + "\"\n1\n", too_long},  // the quote closes past the cut
      {"\n\n" + std::string(kMost, ' ') + "\na\n", too_long},  // blank lines count too
      {"a,\"" + std::string(kMost, 'b'), too_long},            // never closed
      // more columns than allowed within the bound: that limit's own message
      {commas + "\n", "t.csv: line 1: the header has more than 16384 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv.substr(0, 20));
    EXPECT_EQ(read_error(c.csv), c.message);
  }
  // The longest header allowed, byte order mark included.
  const Table table = read("\xEF\xBB\xBF" + std::string(kMost - 6, 'a') + ",b\n1,2\n");
  // The bytes add up to the bound exactly: 3 for the mark, kMost - 6 letters, 2 for ",b" and 1 for
  // the line break.
  EXPECT_EQ(table.column_count(), 2u);
  EXPECT_EQ(table.row_count(), 1u);
  EXPECT_EQ(read("b,\"" + std::string(kMost - 6, 'a') + "\"\n").name(1).text.size(), kMost - 6);
}

// An endless header (a device, a file that grows) is given up at the bound, having held no
// more than twice the bound at once, and a header of endless commas stops at the column
// limit with that limit's message.
TEST(CsvReader, EndlessHeadersStopAtTheBound) {
  struct Case {
    std::string pattern;
    std::string message;
  };
  // The first three patterns never separate fields, so they run on to the length bound. The last
  // two add a column with each repeat and pass 16384 columns within about 50 KB.
  const std::vector<Case> cases = {
      {"a", "the header line does not end within the first 8 MiB of the file"},
      {"\"a", "the header line does not end within the first 8 MiB of the file"},
      {"\xD0\x96", "the header line does not end within the first 8 MiB of the file"},
      {"a,", "the header has more than 16384 columns"},
      {",\"\"", "the header has more than 16384 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    // Made anew for each case, so the largest fetch of one pattern does not count against the
    // next.
    test_support::Fetches fetches;
    test_support::CountedWindows text(c.pattern, size_t{1} << 40, 0, 256 << 10, fetches);
    try {
      read_csv_header(text);
      ADD_FAILURE() << "no fault";
    } catch (const CsvFault& fault) {
      // The fault carries the bare message; the file name and line seen in the other tests are not
      // part of it.
      EXPECT_EQ(fault.what, c.message);
    }
    EXPECT_LE(fetches.largest.load(), size_t{16} << 20);
  }
}

// The macro must expand to a string literal, since it is joined to "/csv" by placing the two side
// by side.
const std::filesystem::path kData = TRELMOR_TEST_DATA "/csv";

TEST(CsvReader, ReadsAFile) {
  using T = ColumnType;
  // Dates stay text, NA is a region and not a missing marker, and the CRLF inside the quoted note
  // is kept although CRLF also ends the lines.
  expect_table(
      read_csv_file(kData / "sales_bom_crlf.csv"),
      {{"Order ID", T::Text, {text("A-1"), text("A-2"), text("A-3")}},
       {"Date", T::Text, {text("2024-03-05"), text("2024-03-05 14:30:00"), text("2024-03-06")}},
       {"Region", T::Text, {text("North"), text("NA"), text("South")}},
       {"Amount", T::Float64, {19.99, -5.0, M}},
       {"Note", T::Text, {text("first, with comma"), M, text("two\r\nlines")}}});
}

TEST(CsvReader, FileErrorsNameTheFile) {
  struct Case {
    std::filesystem::path path;
    std::string message;
  };
  // Messages start with the last part of the path, without its folders. A folder given as the file
  // fails on opening, and the system's own error text ends the message.
  const std::vector<Case> cases = {
      {kData / "cp1251_cyrillic.csv",
       "cp1251_cyrillic.csv: line 2: the text is not valid UTF-8 (byte 0xCC)"},
      {kData / "empty.csv", "empty.csv: the file has no columns"},  // read, not mapped
      {kData / "no_such_folder" / "sales.csv",
       "sales.csv: cannot open the file: No such file or directory"},
      {kData, "csv: cannot open the file: Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      read_csv_file(c.path);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const ReadError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace trelmor
