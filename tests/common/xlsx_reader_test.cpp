/*
 * Checks the workbook reader from outside: a workbook goes in, and the resulting table or the
 * exact text of the ReadError is compared with what is expected. Small sheets are written as XML
 * rows, and HandMadeWorkbook wraps them into an archive whose parts can be replaced or left out
 * before bytes() packs it; other workbooks come from fixture files. Expected failures go through
 * read_failure, which turns the error into a string, and expected tables mostly through
 * expect_table. The test of cell references calls the parser directly instead. Tests share no
 * changing state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "common/io/detail/xlsx_limits.h"
#include "common/io/detail/xlsx_sheet.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using namespace testing_support;
using T = ColumnType;

// The text goes into the XML as it is, so callers must pass it already escaped. An empty text
// gives a cell that is present but has nothing in it.
std::string inline_text(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The message of the ReadError that reading the bytes as "report.xlsx" ends in.
std::string read_failure(const std::string& bytes, const XlsxLimits& limits = {}) {
  try {
    read_xlsx_bytes(bytes, "report.xlsx", limits);
  } catch (const ReadError& e) {
    return e.what();
  }
  // Matches none of the expected messages, so a read that wrongly succeeds shows up as a plain
  // mismatch.
  return "(read without error)";
}

TEST(XlsxReader, CellReferences) {
  struct Case {
    std::string text;
    bool valid;
    uint32_t column;
    uint32_t row;
  };
  // Columns count from 0 and rows from 1. Letters are digits in base 26 without a zero: AAA is 676
  // + 26 + 1 = 703, hence column 702, and XFD is 24 * 676 + 6 * 26 + 4 = 16384, hence column
  // 16383. XFE and row 1048577 are the first ones past the edge.
  const std::vector<Case> cases = {
      {"A1", true, 0, 1},        {"Z9", true, 25, 9},    {"AA10", true, 26, 10},
      {"ZZ1", true, 701, 1},     {"AAA2", true, 702, 2}, {"XFD1048576", true, 16383, 1048576},
      {"xfd1", true, 16383, 1},  {"XFE1", false, 0, 0},  {"AAAA1", false, 0, 0},
      {"A1048577", false, 0, 0}, {"A0", false, 0, 0},    {"A", false, 0, 0},
      {"1", false, 0, 0},        {"A1x", false, 0, 0},   {"A-1", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t column = 0, row = 0;
    ASSERT_EQ(parse_cell_reference(c.text, column, row), c.valid) << c.text;
    // For a refused text the zeros in the table are mere fillers; what the parser leaves in its
    // outputs is not checked.
    if (!c.valid) continue;
    EXPECT_EQ(column, c.column) << c.text;
    EXPECT_EQ(row, c.row) << c.text;
    std::string upper = c.text;
    // Lower-case letters are accepted, but column_letters writes capitals, so "xfd1" must come
    // back as "XFD1".
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(column_letters(column) + std::to_string(row), upper);
  }
}

TEST(XlsxReader, FixturesHoldEveryCellKind) {
  struct Case {
    std::string file;
    ExpectedColumn calc;
    ExpectedColumn label;
  };
  // openpyxl writes formulas without cached values; LibreOffice stores the results.
  const std::vector<Case> cases = {
      {"xlsx/types_openpyxl.xlsx",
       {"Calc", T::Float64, {"-", "-", "-", "-"}},
       {"Label", T::Float64, {"-", "-", "-", "-"}}},
      {"xlsx/types_libreoffice.xlsx",
       {"Calc", T::Float64, {"25", "75", "0", "-0.375"}},
       {"Label", T::Text, {"'small'", "'big'", "'small'", "'small'"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The columns that both fixtures share come first and the two formula columns last, since the
    // order of the columns is compared too.
    std::vector<ExpectedColumn> expected = expected_types_columns();
    expected.push_back(c.calc);
    expected.push_back(c.label);
    // The same file is read by path and as bytes, which holds both ways in to one expected table.
    const Table from_file = read_xlsx_file(data_path(c.file));
    expect_table(from_file, expected);
    expect_table(read_xlsx_bytes(read_bytes(data_path(c.file)), "types.xlsx"), expected);
  }
}

// The cell's number format, not its value, decides. Seven columns come out as dates and five stay
// numbers, where whole values give Int64 and fractions Float64.
TEST(XlsxReader, NumberFormatsDecideWhichNumbersAreDates) {
  expect_table(read_xlsx_file(data_path("xlsx/date_formats.xlsx")),
               {
                   {"d14", T::DateTime, {"2024-03-05T00:00:00"}},
                   {"d22", T::DateTime, {"2024-03-05T13:45:30"}},
                   {"dots", T::DateTime, {"2024-03-05T00:00:00"}},
                   {"locale", T::DateTime, {"2024-03-05T00:00:00"}},
                   {"ampm", T::DateTime, {"1899-12-31T18:00:00"}},
                   {"elapsed", T::DateTime, {"1900-01-01T12:00:00"}},
                   {"millis", T::DateTime, {"2024-03-05T01:02:03.456"}},
                   {"quoted", T::Float64, {"3.5"}},
                   {"red", T::Float64, {"-2.25"}},
                   {"escaped", T::Int64, {"7"}},
                   {"accounting", T::Float64, {"1234.5"}},
                   {"plain", T::Int64, {"42"}},
               });
}

// In the 1904 system day 0 is 1904-01-01, so the day number 1.5 means 1904-01-02T12:00:00. The
// same date has a number 1462 lower than in the 1900 system: 2024-03-05 is 43894 instead of 45356.
TEST(XlsxReader, Workbook1904CountsDaysFrom1904) {
  expect_table(read_xlsx_file(data_path("xlsx/mac_1904.xlsx")),
               {
                   {"When", T::DateTime, {"2024-03-05T00:00:00", "1904-01-02T12:00:00"}},
                   {"Count", T::Int64, {"100", "5"}},
               });
}

TEST(XlsxReader, LayoutFixtureGapsEmptyRowsAndHeaderNames) {
  const Table table = read_xlsx_file(data_path("xlsx/layout.xlsx"));
  expect_table(table, expected_layout_columns());
  // A header that is a number keeps its value beside its text. ASSERT stops the test here, because
  // the next line would otherwise dereference an empty optional.
  ASSERT_TRUE(table.name(3).number.has_value());
  EXPECT_EQ(*table.name(3).number, 2023.0);
}

// The expected \r must survive as it is. XML parsing turns a bare carriage return into a line
// feed, so it has to reach the reader in escaped form.
TEST(XlsxReader, FirstSheetInWorkbookOrderEvenWhenNotFirstInArchive) {
  expect_table(read_xlsx_file(data_path("xlsx/sheet_order.xlsx")),
               {
                   {"Product", T::Text, {"'Rich text'", "'東京'", "'line\rbreak'"}},
                   {"Code", T::Text, {"'X1'", "'Y2'", "'Z3'"}},
               });
}

TEST(XlsxReader, CellKinds) {
  struct Case {
    std::string attributes;  // of cell A2
    std::string content;     // inside cell A2
    ColumnType type;
    std::string expected;
  };
  // Column A holds a single data cell, so that cell alone decides the type, and a missing value
  // gives Float64. In the escape case _x000A_ becomes a line feed and _x005F_ an underscore; the
  // x0041_ behind it is not decoded again, which leaves _x0041_. A negative number in a date style
  // stays a number, and a time without a date stays text.
  const std::vector<Case> cases = {
      {"", "<v>42</v>", T::Int64, "42"},
      {"t=\"n\"", "<v>-7</v>", T::Int64, "-7"},
      {"", "<v>2.5</v>", T::Float64, "2.5"},
      {"", "<v>1E3</v>", T::Float64, "1000"},
      {"", "<v>12345678901234</v>", T::Int64, "12345678901234"},
      {"t=\"b\"", "<v>1</v>", T::Bool, "true"},
      {"t=\"b\"", "<v>0</v>", T::Bool, "false"},
      {"t=\"e\"", "<v>#REF!</v>", T::Float64, "-"},
      {"t=\"str\"", "<f>A1</f><v>hi</v>", T::Text, "'hi'"},
      {"", "<f>1+1</f>", T::Float64, "-"},
      {"", "<f>1+1</f><v>2</v>", T::Int64, "2"},
      {"t=\"s\"", "<v>0</v>", T::Text, "'shared'"},
      {"t=\"s\"", "<v>1</v>", T::Text, "'rich'"},
      {"t=\"s\"", "<v>2</v>", T::Float64, "-"},
      {"t=\"inlineStr\"", "<is><t>in line</t></is>", T::Text, "'in line'"},
      {"t=\"inlineStr\"", "<is><r><t>a</t></r><r><t>b</t></r><rPh><t>c</t></rPh></is>", T::Text,
       "'ab'"},
      {"t=\"inlineStr\"", "<is><t>NULL</t></is>", T::Float64, "-"},
      {"t=\"inlineStr\"", "<is><t>a_x000A_b_x005F_x0041_</t></is>", T::Text, "'a\nb_x0041_'"},
      {"t=\"inlineStr\"", "", T::Float64, "-"},
      {"t=\"d\"", "<v>2024-05-06T07:08:09.25</v>", T::DateTime, "2024-05-06T07:08:09.250"},
      {"t=\"d\"", "<v>2024-05-06</v>", T::DateTime, "2024-05-06T00:00:00"},
      {"t=\"d\"", "<v>10:30:00</v>", T::Text, "'10:30:00'"},
      {"s=\"1\"", "<v>45000</v>", T::DateTime, "2023-03-15T00:00:00"},
      {"s=\"2\"", "<v>45000.75</v>", T::DateTime, "2023-03-15T18:00:00"},
      {"s=\"1\"", "<v>-1</v>", T::Int64, "-1"},
      {"s=\"0\"", "<v>45000</v>", T::Int64, "45000"},
      {"s=\"1\" t=\"s\"", "<v>0</v>", T::Text, "'shared'"},
      {"s=\"1\"", "", T::Float64, "-"},
  };
  // Item 1 is joined from its two runs to "rich", without the phonetic text in rPh. Item 2 is a
  // missing marker, so a cell that names it is missing although the index exists.
  const std::string shared =
      "<si><t>shared</t></si><si><r><t>ri</t></r><r><t>ch</t></r><rPh><t>x</t></rPh></si>"
      "<si><t>NaN</t></si>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes + " " + c.content);
    // B2 always holds a number. Without it, the cases in which A2 is missing would leave a row
    // without values, which the reader skips, and the row count below would be 0.
    const std::string rows = "<row r=\"1\">" + inline_text("A1", "h") + inline_text("B1", "k") +
                             "</row>" + "<row r=\"2\"><c r=\"A2\" " + c.attributes + ">" +
                             c.content + "</c>" + "<c r=\"B2\"><v>1</v></c></row>";
    const Table table =
        read_xlsx_bytes(HandMadeWorkbook(rows, shared, date_styles()).bytes(), "cells.xlsx");
    ASSERT_EQ(table.row_count(), 1u);
    // Names are compared rather than enum values, so that a failure prints readable types.
    EXPECT_EQ(column_type_name(table.column(0).type()), column_type_name(c.type));
    EXPECT_EQ(show_cell(table.column(0).cell(0)), c.expected);
  }
}

TEST(XlsxReader, CellPositionsRowsAndHeaders) {
  struct Case {
    std::string name;
    std::string rows;
    std::vector<ExpectedColumn> expected;
  };
  // In the first case the cell after B3 has no reference and so lands in C, a column without a
  // header, which is named "Unnamed: 2" after its index. In the last case the text "2023" in H1
  // meets the number 2023 in A1, whose name is the same, and becomes "2023.1". There a whole day
  // is named without a time, and "NULL" is kept as a name although it is a missing marker in data
  // rows.
  const std::vector<Case> cases = {
      {"cells and rows without references follow their predecessors",
       "<row><c t=\"inlineStr\"><is><t>a</t></is></c><c t=\"inlineStr\"><is><t>b</t></is></c></row>"
       "<row><c><v>1</v></c><c><v>2</v></c></row>"
       "<row><c r=\"B3\"><v>3</v></c><c><v>4</v></c></row>",
       {{"a", T::Int64, {"1", "-"}},
        {"b", T::Int64, {"2", "3"}},
        {"Unnamed: 2", T::Int64, {"-", "4"}}}},
      {"leading rows without a value are not the header",
       "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#N/A</v></c></row>"
       "<row r=\"4\">" +
           inline_text("B4", "x") +
           "</row>"
           "<row r=\"5\"><c r=\"A5\"><v>1</v></c><c r=\"B5\"><v>2</v></c></row>",
       {{"Unnamed: 0", T::Int64, {"1"}}, {"x", T::Int64, {"2"}}}},
      {"rows of missing markers, errors and formulas without results are skipped",
       "<row r=\"1\">" + inline_text("A1", "a") +
           "</row>"
           "<row r=\"2\">" +
           inline_text("A2", "NULL") +
           "<c r=\"B2\" t=\"e\"><v>#DIV/0!</v></c></row>"
           "<row r=\"3\"><c r=\"A3\"><f>X1</f></c></row><row r=\"9\"/>"
           "<row r=\"10\"><c r=\"A10\"><v>5</v></c></row>",
       {{"a", T::Int64, {"5"}}}},
      {"a cell given twice keeps the later value; rows keep file order",
       "<row r=\"1\">" + inline_text("A1", "a") +
           "</row>"
           "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"A3\"><v>2</v></c></row>"
           "<row r=\"2\"><c r=\"A2\"><v>3</v></c></row>",
       {{"a", T::Int64, {"2", "3"}}}},
      {"a header without rows gives empty columns",
       "<row r=\"1\">" + inline_text("A1", "a") + inline_text("C1", "c") + "</row>",
       {{"a", T::Float64, {}}, {"Unnamed: 1", T::Float64, {}}, {"c", T::Float64, {}}}},
      {"header cells of every kind name their columns",
       "<row r=\"1\"><c r=\"A1\"><v>2023</v></c><c r=\"B1\"><v>1.5</v></c><c r=\"C1\" "
       "t=\"b\"><v>1</v></c>"
       "<c r=\"D1\" s=\"1\"><v>45000</v></c><c r=\"E1\" s=\"2\"><v>45000.5</v></c>" +
           inline_text("F1", "NULL") + inline_text("G1", "") + inline_text("H1", "2023") +
           "</row>"
           "<row r=\"2\"><c r=\"H2\"><v>0</v></c></row>",
       {{"2023", T::Float64, {"-"}},
        {"1.5", T::Float64, {"-"}},
        {"TRUE", T::Float64, {"-"}},
        {"2023-03-15", T::Float64, {"-"}},
        {"2023-03-15T12:00:00", T::Float64, {"-"}},
        {"NULL", T::Float64, {"-"}},
        {"Unnamed: 6", T::Float64, {"-"}},
        {"2023.1", T::Int64, {"0"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_table(
        read_xlsx_bytes(HandMadeWorkbook(c.rows, "", date_styles()).bytes(), "positions.xlsx"),
        c.expected);
  }
}

// Each column keeps its own dictionary in the order its texts first appear, whether a text
// comes from the shared list (looked up once per column) or in line; shared missing markers
// stay missing however often they recur.
TEST(XlsxReader, SharedTextsKeepFirstSeenOrderPerColumn) {
  const auto shared = [](const std::string& ref, int index) {
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
  };
  std::string rows = "<row r=\"1\">" + shared("A1", 2) + inline_text("B1", "b") + "</row>";
  // Each pair gives the shared index for column A and for column B. The 3 is no index, as the list
  // ends at 2; it asks for "Юг" written in line.
  const std::vector<std::pair<int, int>> cells = {{2, 0}, {0, 2}, {1, 2}, {2, 0}, {0, 3}};
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string n = std::to_string(i + 2);
    rows += "<row r=\"" + n + "\">" + shared("A" + n, cells[i].first) +
            (cells[i].second == 3 ? inline_text("B" + n, "Юг") : shared("B" + n, cells[i].second)) +
            "</row>";
  }
  const Table table = read_xlsx_bytes(
      HandMadeWorkbook(rows, "<si><t>Север</t></si><si><t>NULL</t></si><si><t>Юг</t></si>").bytes(),
      "shared.xlsx");
  expect_table(table, {{"Юг", T::Text, {"'Юг'", "'Север'", "-", "'Юг'", "'Север'"}},
                       {"b", T::Text, {"'Север'", "'Юг'", "'Юг'", "'Север'", "'Юг'"}}});
  EXPECT_EQ(table.column(0).dictionary().values(), std::vector<std::string>({"Юг", "Север"}));
  // Column A meets Юг, Север, the missing marker and then Юг again, so Юг has code 0 and the
  // marker takes up no code. Row 3 is the second Юг.
  EXPECT_EQ(table.column(0).text_codes()[3], 0u);
  EXPECT_EQ(table.column(1).dictionary().values(), std::vector<std::string>({"Север", "Юг"}));
  // Row 4 of column B is the text given in line. It gets code 1, the one that the shared Юг
  // received in row 1, so both sources feed one dictionary.
  EXPECT_EQ(table.column(1).text_codes()[4], 1u);
}

// Cells naming strings far down a long shared list are read right both before and after
// the reader keeps codes for that far: the same text keeps one code all along.
TEST(XlsxReader, FarSharedStringsReadAlikeWhetherLookedUpOrKept) {
  std::string items;
  for (int i = 0; i < 100000; ++i) items += "<si><t>s" + std::to_string(i) + "</t></si>";
  // Three different strings, two of them far down the list, and one that comes twice in each
  // round, so repeats are met both at once and after a gap.
  const std::vector<int> cycle = {99999, 5, 70000, 99999};
  std::string rows = "<row r=\"1\">" + inline_text("A1", "a") + "</row>";
  constexpr int kRows = 9000;
  for (int r = 2; r <= kRows + 1; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"s\"><v>" +
            std::to_string(cycle[r % cycle.size()]) + "</v></c></row>";
  const Table table = read_xlsx_bytes(HandMadeWorkbook(rows, items).bytes(), "far.xlsx");
  ASSERT_EQ(table.row_count(), size_t{kRows});
  const Column& column = table.column(0);
  // Sheet row 2 is the first data row and takes cycle[2], so s70000 is seen first, then s99999
  // from rows 3 and 4, then s5 from row 5.
  EXPECT_EQ(column.dictionary().values(), std::vector<std::string>({"s70000", "s99999", "s5"}));
  for (size_t row : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{8996}, size_t{8999}}) {
    SCOPED_TRACE(row);
    // Data row 0 is sheet row 2, hence the + 2. Row 8999 gives 9001 % 4 = 1 and so s5.
    EXPECT_EQ(column.text_at(row), "s" + std::to_string(cycle[(row + 2) % cycle.size()]));
  }
}

// The dimension a sheet states is only a hint for making room: claiming far more or fewer
// rows than there are, or something unreadable, changes nothing, not even under a small cell
// limit.
TEST(XlsxReader, StatedDimensionChangesNothing) {
  std::string rows = "<row r=\"1\">" + inline_text("A1", "a") + inline_text("B1", "b") + "</row>";
  // Every third row has no cell in column B, so the gaps must also be filled alike whatever the
  // dimension says.
  for (int r = 2; r <= 40; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r) + "</v></c>" +
            (r % 3 ? inline_text("B" + std::to_string(r), "t" + std::to_string(r % 4)) : "") +
            "</row>";
  const auto with_dimension = [&](const std::string& ref) {
    HandMadeWorkbook workbook(rows);
    std::string& sheet = *workbook.parts["xl/worksheets/sheet1.xml"];
    // An empty reference leaves the element out, which gives the sheet that the others are
    // compared with. The element goes in front of sheetData, so it is read before the first row.
    if (!ref.empty()) sheet.insert(sheet.find("<sheetData>"), "<dimension ref=\"" + ref + "\"/>");
    return workbook.bytes();
  };
  // The sheet has 40 rows of two columns: 80 cells with the header, 78 without. By either count a
  // limit of 80 lets it through and one of 77 refuses it.
  XlsxLimits small;
  small.max_cells = 80;
  XlsxLimits too_small;
  too_small.max_cells = 77;
  const auto shown = [](const Table& table) {
    std::string text;
    for (size_t c = 0; c < table.column_count(); ++c) {
      text += table.name(c).text + " " + std::string(column_type_name(table.column(c).type()));
      for (const std::string& cell : show_column(table.column(c))) text += " " + cell;
      text += "\n";
    }
    return text;
  };
  const std::string plain = shown(read_xlsx_bytes(with_dimension(""), "report.xlsx"));
  // The other comparisons are made against this text, so its start is checked on its own first.
  // The 20 characters cover the name, the type and the values of rows 2 to 7.
  ASSERT_EQ(plain.substr(0, 20), "a int64 2 3 4 5 6 7 ");
  // The exact range comes first, then the largest possible one, one too small, a single cell, an
  // unfinished range, and one with a column past XFD and a row 0.
  for (const std::string ref : {"A1:B40", "A1:XFD1048576", "A1:B2", "B7", "A1:", "ZZZZ9:A0"}) {
    SCOPED_TRACE(ref);
    EXPECT_EQ(shown(read_xlsx_bytes(with_dimension(ref), "report.xlsx")), plain);
    EXPECT_EQ(shown(read_xlsx_bytes(with_dimension(ref), "report.xlsx", small)), plain);
    EXPECT_EQ(read_failure(with_dimension(ref), too_small),
              "report.xlsx: the first worksheet is too large: more than 77 cells (rows x columns)");
  }
}

// A long column grows to the stated row count at once; a count too low or too high still
// gives every row and no more.
TEST(XlsxReader, LongSheetReadsWhateverDimensionItStates) {
  constexpr int kRows = 70000;
  std::string rows = "<row r=\"1\">" + inline_text("A1", "n") + "</row>";
  for (int r = 2; r <= kRows + 1; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
            std::to_string(r * 3) + "</v></c></row>";
  // The sheet ends at row 70001, header included, so the first range is exact, the second far too
  // short and the third far too long.
  for (const std::string ref : {"A1:A70001", "A1:A2", "A1:A1048576"}) {
    SCOPED_TRACE(ref);
    HandMadeWorkbook workbook(rows);
    std::string& sheet = *workbook.parts["xl/worksheets/sheet1.xml"];
    sheet.insert(sheet.find("<sheetData>"), "<dimension ref=\"" + ref + "\"/>");
    const Table table = read_xlsx_bytes(workbook.bytes(), "long.xlsx");
    ASSERT_EQ(table.row_count(), size_t{kRows});
    const std::vector<int64_t>& values = table.column(0).int64_values();
    // Index i holds 3 * (i + 2), as the data starts in sheet row 2. Index 65536 lies far beyond
    // the two rows of the short range, where the column has had to grow past the hint.
    EXPECT_EQ(values.front(), 6);
    EXPECT_EQ(values[65536], 65538 * 3);
    EXPECT_EQ(values.back(), (kRows + 1) * 3);
  }
}

TEST(XlsxReader, PrefixedNamesStoredMembersAndPartNameCase) {
  HandMadeWorkbook workbook("");
  // The usual sheet part is taken out and put back under a name in other letter case, so the
  // lookup has to ignore case to find it. Every element has the prefix x, which only the namespace
  // ties to the names the reader knows.
  workbook.with("xl/worksheets/sheet1.xml", std::nullopt)
      .with(
          "XL/Worksheets/Sheet1.xml",
          std::string("<x:worksheet xmlns:x=\"") + kMainNs + "\"><x:sheetData>" +
              "<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>p</x:t></x:is></x:c></x:row>"
              "<x:row r=\"2\"><x:c "
              "r=\"A2\"><x:v>9</x:v></x:c></x:row></x:sheetData></x:worksheet>");
  // The second pass stores the members without compression.
  for (bool compress : {true, false})
    expect_table(read_xlsx_bytes(workbook.bytes(compress), "prefixed.xlsx"),
                 {{"p", T::Int64, {"9"}}});
}

TEST(XlsxReader, DamagedWorkbooksEndInReadErrors) {
  const std::string row1 =
      "<row r=\"1\">" + inline_text("A1", "a") + inline_text("B1", "b") + "</row>";
  // Returns the workbook, not its bytes, so that a case can still replace or remove a part before
  // packing it.
  const auto sheet = [&](const std::string& row2) {
    return HandMadeWorkbook(row1 + "<row r=\"2\">" + row2 + "</row>");
  };
  // The directory of a zip archive stands at its end, so half of a valid file lacks it and cannot
  // be opened.
  const std::string valid = read_bytes(data_path("xlsx/types_openpyxl.xlsx"));
  // The sheet names relationship rId9, which the relationships part of the handmade workbook does
  // not define.
  const std::string bad_workbook =
      std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs +
      "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId9\"/></sheets></workbook>";
  const std::string no_sheets =
      std::string("<workbook xmlns=\"") + kMainNs + "\"><sheets/></workbook>";
  std::string cells_past_xfd;
  // Cells without a reference take the next column, so the first 16384 reach XFD and the last one
  // has no column left.
  for (int i = 0; i < 16385; ++i) cells_past_xfd += "<c/>";
  // Entity b would expand to just 4 * 8 = 32 characters. The document type declaration itself is
  // refused, however small its expansion, and this holds for the shared strings as for the sheet.
  const std::string dtd =
      "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>";
  struct Case {
    std::string name;
    std::string bytes;
    std::string message;  // the whole message, or its start when it ends in "..."
  };
  // Positions in XML errors count from 1. In the malformed sheet the start tags take 11 + 11 + 5 =
  // 27 characters and "</" takes columns 28 and 29, so the mismatched name is reported at column
  // 30. A sheet cell is named by its reference, and a long value is cut to 40 characters with dots
  // behind it.
  const std::vector<Case> cases = {
      {"not a zip", "hello, world",
       "report.xlsx: not a readable XLSX workbook: the zip archive is damaged or truncated (..."},
      {"truncated zip", valid.substr(0, valid.size() / 2),
       "report.xlsx: not a readable XLSX workbook: the zip archive is damaged or truncated (..."},
      {"zip of something else", make_zip({{"notes.txt", "x", true, ""}}),
       "report.xlsx: not an XLSX workbook: it has no part xl/workbook.xml"},
      {"no workbook relationships",
       sheet("").with("xl/_rels/workbook.xml.rels", std::nullopt).bytes(),
       "report.xlsx: the workbook has no part xl/_rels/workbook.xml.rels"},
      {"sheet part missing", sheet("").with("xl/worksheets/sheet1.xml", std::nullopt).bytes(),
       "report.xlsx: the workbook has no part xl/worksheets/sheet1.xml (sheet 'S')"},
      {"undefined relationship", sheet("").with("xl/workbook.xml", bad_workbook).bytes(),
       "report.xlsx: part xl/workbook.xml: sheet 'S' refers to relationship 'rId9', which "
       "xl/_rels/workbook.xml.rels does not define"},
      {"no worksheet", sheet("").with("xl/workbook.xml", no_sheets).bytes(),
       "report.xlsx: the workbook has no worksheet"},
      {"malformed sheet XML",
       sheet("")
           .with("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row></sheetData>")
           .bytes(),
       "report.xlsx: part xl/worksheets/sheet1.xml: malformed XML at line 1, column 30: mismatched "
       "tag"},
      {"malformed workbook XML", sheet("").with("xl/workbook.xml", "<workbook").bytes(),
       "report.xlsx: part xl/workbook.xml: malformed XML at line 1, column..."},
      {"empty sheet part", sheet("").with("xl/worksheets/sheet1.xml", "").bytes(),
       "report.xlsx: part xl/worksheets/sheet1.xml: malformed XML at line 1, column 1: no element "
       "found"},
      {"entity declarations in the sheet",
       sheet("")
           .with("xl/worksheets/sheet1.xml", dtd + "<worksheet><sheetData/></worksheet>")
           .bytes(),
       "report.xlsx: part xl/worksheets/sheet1.xml: a document type declaration (DTD) is not "
       "allowed"},
      {"entity declarations in the shared strings",
       HandMadeWorkbook(row1, "<si><t>x</t></si>")
           .with("xl/sharedStrings.xml", dtd + "<sst><si><t>&b;</t></si></sst>")
           .bytes(),
       "report.xlsx: part xl/sharedStrings.xml: a document type declaration (DTD) is not allowed"},
      {"column beyond XFD", sheet("<c r=\"XFE2\"><v>1</v></c>").bytes(),
       "report.xlsx: sheet cell reference 'XFE2' is not a cell from A1 to XFD1048576"},
      {"cell row beyond 1048576", sheet("<c r=\"A1048577\"><v>1</v></c>").bytes(),
       "report.xlsx: sheet cell reference 'A1048577' is not a cell from A1 to XFD1048576"},
      {"malformed reference", sheet("<c r=\"1A\"><v>1</v></c>").bytes(),
       "report.xlsx: sheet cell reference '1A' is not a cell from A1 to XFD1048576"},
      {"row beyond 1048576", HandMadeWorkbook(row1 + "<row r=\"1048577\"/>").bytes(),
       "report.xlsx: sheet row '1048577' is not a row number from 1 to 1048576"},
      {"unreferenced cells beyond XFD", sheet(cells_past_xfd).bytes(),
       "report.xlsx: sheet row 2 goes beyond the last column XFD"},
      {"shared string out of range",
       HandMadeWorkbook(row1 + "<row r=\"7\"><c r=\"B7\" t=\"s\"><v>912</v></c></row>",
                        "<si><t>x</t></si>")
           .bytes(),
       "report.xlsx: sheet cell B7: shared string 912 does not exist"},
      {"shared string without a table", sheet("<c r=\"A2\" t=\"s\"><v>0</v></c>").bytes(),
       "report.xlsx: sheet cell A2: shared string 0 does not exist"},
      {"shared string index not a number", sheet("<c r=\"A2\" t=\"s\"><v>x1</v></c>").bytes(),
       "report.xlsx: sheet cell A2: shared string index 'x1' is not a number"},
      {"style out of range",
       HandMadeWorkbook(row1 + "<row r=\"2\"><c r=\"A2\" s=\"5\"><v>1</v></c></row>", "",
                        date_styles())
           .bytes(),
       "report.xlsx: sheet cell A2: style 5 does not exist"},
      {"style without a styles part", sheet("<c r=\"C2\" s=\"1\"><v>1</v></c>").bytes(),
       "report.xlsx: sheet cell C2: style 1 does not exist"},
      {"number that is not one", sheet("<c r=\"A2\"><v>abc</v></c>").bytes(),
       "report.xlsx: sheet cell A2: the value 'abc' is not a number"},
      {"long value cut in the message",
       sheet("<c r=\"A2\"><v>" + std::string(100, 'x') + "</v></c>").bytes(),
       "report.xlsx: sheet cell A2: the value '" + std::string(40, 'x') + "...' is not a number"},
      {"true/false that is not one", sheet("<c r=\"A2\" t=\"b\"><v>yes</v></c>").bytes(),
       "report.xlsx: sheet cell A2: the value 'yes' is not a true/false value"},
      {"ISO date that is not one", sheet("<c r=\"A2\" t=\"d\"><v>2024-13-01</v></c>").bytes(),
       "report.xlsx: sheet cell A2: the value '2024-13-01' is not an ISO date"},
      {"unknown cell type", sheet("<c r=\"A2\" t=\"q\"><v>1</v></c>").bytes(),
       "report.xlsx: sheet cell A2: unknown cell type 'q'"},
      {"sheet without values", HandMadeWorkbook("<row r=\"1\"><c r=\"A1\" s=\"0\"/></row>").bytes(),
       "report.xlsx: the first worksheet is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = read_failure(c.bytes);
    // Dots at the end mean that the rest of the message is left open, as its details come from the
    // zip or XML library. The message with the cut value has its dots in the middle, so it is
    // compared whole.
    if (c.message.ends_with("..."))
      EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - 3))) << message;
    else
      EXPECT_EQ(message, c.message);
  }
}

TEST(XlsxReader, LimitsRefuseBombsAndHugeSheets) {
  std::string many_rows = "<row r=\"1\">" + inline_text("A1", "a") + "</row>";
  for (int r = 2; r <= 400; ++r)
    many_rows += "<row r=\"" + std::to_string(r) + "\"><c><v>12345</v></c></row>";
  const std::string bytes = HandMadeWorkbook(many_rows).bytes();
  // The message for the declared size states the exact length of the sheet, so it is taken from
  // the same rows instead of being written down as a number.
  const size_t sheet_size =
      HandMadeWorkbook(many_rows).parts.at("xl/worksheets/sheet1.xml")->size();

  struct Case {
    std::string name;
    XlsxLimits limits;
    std::string message;
  };
  // Each case must run into its own limit and no other. The sheet is about 15 KB, so 5000 bytes is
  // too little for it in the first two cases.
  XlsxLimits part;
  part.max_part_bytes = 5000;
  XlsxLimits total;
  total.max_total_bytes = 5000;
  // The limit per part is set far above the sheet's size, so that the total is what stops the
  // reading.
  total.max_part_bytes = 1'000'000;
  XlsxLimits ratio;
  ratio.max_compression_ratio = 5;
  // The ratio is checked from 1000 inflated bytes on, which this sheet passes early. Its rows are
  // nearly all alike and shrink to much less than a fifth.
  ratio.ratio_check_from_bytes = 1000;
  XlsxLimits cells;
  cells.max_cells = 100;
  const std::vector<Case> cases = {
      {"declared size of a part", part,
       "report.xlsx: part xl/worksheets/sheet1.xml: declares " + std::to_string(sheet_size) +
           " bytes uncompressed, more than the limit of 5000 (a zip bomb?)"},
      {"inflated bytes of all parts", total,
       "report.xlsx: part xl/worksheets/sheet1.xml: the workbook inflates to more than 5000 bytes "
       "in all (a zip bomb?)"},
      {"compression ratio", ratio,
       "report.xlsx: part xl/worksheets/sheet1.xml: inflates more than 5 times its compressed size "
       "(a zip bomb?)"},
      {"rows x columns", cells,
       "report.xlsx: the first worksheet is too large: more than 100 cells (rows x columns)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_failure(bytes, c.limits), c.message);
  }
  // The same bytes are read under the default limits, which shows that the refusals above come
  // from the limits and not from the workbook.
  EXPECT_EQ(read_xlsx_bytes(bytes, "report.xlsx").row_count(), 399u);
}

TEST(XlsxReader, SparseCellFarAwayIsRefusedByTheCellLimit) {
  // Two cells far apart would make a table of 16384 x 1048576 cells.
  const std::string rows =
      "<row r=\"1\">" + inline_text("A1", "a") + "<c r=\"XFD1\"><v>1</v></c></row>" +
      "<row r=\"2\"><c r=\"A2\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>1</v></c></row>";
  // XFD1 makes the table 16384 columns wide, which still fits for one row. Two data rows make
  // 32768 cells and go beyond the limit, although the sheet writes just four cells.
  XlsxLimits limits;
  limits.max_cells = 20'000;
  EXPECT_EQ(
      read_failure(HandMadeWorkbook(rows).bytes(), limits),
      "report.xlsx: the first worksheet is too large: more than 20000 cells (rows x columns)");
}

TEST(XlsxReader, EncryptedMemberIsRefused) {
  // The second argument asks whether the method can be used to encrypt, which the test needs to
  // build its archive. Without that support it is skipped rather than failed.
  if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1))
    GTEST_SKIP() << "libzip built without AES";
  HandMadeWorkbook workbook("<row r=\"1\">" + inline_text("A1", "a") + "</row>");
  std::vector<ZipEntry> entries;
  // Only the sheet gets a password. The other parts stay readable, so the reader gets as far as
  // the sheet and can name it in the error.
  for (const auto& [name, content] : workbook.parts)
    entries.push_back({name, *content, true, name == "xl/worksheets/sheet1.xml" ? "secret" : ""});
  EXPECT_EQ(read_failure(make_zip(entries)),
            "report.xlsx: part xl/worksheets/sheet1.xml: is encrypted");
}

TEST(XlsxReader, MissingFileNamesTheFile) {
  try {
    read_xlsx_file(data_path("xlsx/no_such_file.xlsx"));
    FAIL() << "no error";
  } catch (const ReadError& e) {
    // Only the start is compared, because the reason in the brackets comes from the system and its
    // wording varies. The message gives the file's name without its directory.
    EXPECT_TRUE(std::string(e.what()).starts_with("no_such_file.xlsx: cannot open the file ("))
        << e.what();
  }
}

}  // namespace
}  // namespace trelmor
