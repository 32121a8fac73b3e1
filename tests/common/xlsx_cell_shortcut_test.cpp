// The sheet handler's shortcut through the usual cells must leave exactly what the quick
// scanner's events leave: the same cells and row ends, the same failure at the same point,
// and, where the scanner gives the document up, the same start for expat to redo. Each
// document is also cut into pieces of every small size, so that cells end at every byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/io/detail/xlsx_sheet_handler.h"
#include "common/io/detail/xml_fast_scan.h"
#include "common/io/read_error.h"

namespace trelmor {
namespace {

// Writes each cell as one line with column, row, style, type and text, so a difference in any of
// them shows up. Cell A1 holding 1 gives "0:1 s0 k0 '1'": columns count from 0, rows from 1.
class CellLog : public SheetCellSink {
 public:
  std::vector<std::string> lines;
  void cell(const SheetCell& c) override {
    lines.push_back(std::to_string(c.column) + ":" + std::to_string(c.row) + " s" +
                    std::to_string(c.style) + " k" + std::to_string(static_cast<int>(c.type)) +
                    " '" + std::string(c.text) + "'");
  }
  // Row ends go into the same list as the cells, so their order relative to the cells is compared
  // too.
  void end_row() override { lines.push_back("end"); }
};

// What one pass over a document left behind: the logged lines, and either an error, a refusal by
// the scanner, or neither.
struct SheetOutcome {
  std::vector<std::string> lines;
  std::string error;      // the handler's failure, if any
  bool declined = false;  // the scanner gave the document up
  // Compares all three members, so a run with the shortcut must also decline exactly where the run
  // without it does.
  bool operator==(const SheetOutcome&) const = default;
};

const SharedStrings kNoStrings;
// Three entries make styles 0 to 2 valid; the case with s="3" is one past the end.
const std::vector<uint8_t> kStyles = {0, 1, 0};

// Feeds the document in pieces of the given size; the last piece may be shorter.
SheetOutcome scan(const std::string& document, size_t piece, bool shortcut) {
  const SheetLookups lookups{kNoStrings, kStyles, ExcelDateSystem::From1900};
  SheetOutcome out;
  CellLog log;
  SheetHandler handler("book.xlsx", lookups, log);
  // The handler always receives the events. Passing it a second time turns the shortcut on, and a
  // null pointer leaves everything to the scanner.
  XmlFastScanner scanner(handler, shortcut ? &handler : nullptr);
  try {
    bool going = true;
    for (size_t at = 0; at < document.size() && going; at += piece)
      going = scanner.feed(std::string_view(document).substr(at, piece));
    // The scanner can give up during a feed or only at the end, and both count as declined. A
    // ReadError skips this line, so an outcome with an error is not marked declined.
    out.declined = !(going && scanner.finish());
  } catch (const ReadError& e) {
    out.error = e.what();
  }
  // Taken after the try block, so the cells delivered before a failure are kept in the outcome.
  out.lines = log.lines;
  return out;
}

// The reference run: the whole document goes through the general XML parser into the same kind of
// handler and log. It leaves declined false.
SheetOutcome expat(const std::string& document) {
  const SheetLookups lookups{kNoStrings, kStyles, ExcelDateSystem::From1900};
  SheetOutcome out;
  CellLog log;
  SheetHandler handler("book.xlsx", lookups, log);
  try {
    parse_xml_text(document, "sheet.xml", handler);
  } catch (const ReadError& e) {
    out.error = e.what();
  }
  out.lines = log.lines;
  return out;
}

std::string sheet(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<worksheet xmlns=\"m\" xmlns:x14ac=\"a\"><sheetData>" +
         rows + "</sheetData></worksheet>";
}

// Compares three readings of one document: with the shortcut, without it, and by expat. The first
// two must match fully at every piece size.
void expect_alike(const std::string& rows) {
  const std::string document = sheet(rows);
  const SheetOutcome reference = expat(document);
  // Tries each size from 1 to 24 and then the whole document at once. The text that sheet() puts
  // around the rows is longer than 24 bytes by itself.
  for (size_t piece = 1; piece <= document.size();
       piece = piece < 24 ? piece + 1 : document.size()) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const SheetOutcome with = scan(document, piece, true);
    EXPECT_EQ(with, scan(document, piece, false));
    if (with.declined) {
      // This has to hold before the next check, because std::equal with three iterators would read
      // past the end of a shorter reference.
      ASSERT_LE(with.lines.size(), reference.lines.size());
      EXPECT_TRUE(std::equal(with.lines.begin(), with.lines.end(), reference.lines.begin()));
    } else {
      EXPECT_EQ(with.lines, reference.lines);
      EXPECT_EQ(with.error, reference.error);
    }
    // Without this the loop would not end, since the step expression gives the document size again
    // once it is reached.
    if (piece == document.size()) break;
  }
}

TEST(XlsxCellShortcut, UsualCellsAndRowTurns) {
  // The cases vary attribute order, quotes, white space and missing references. XFD1048576 is the
  // last cell of a sheet, column 16384 in row 1048576; the cases with XFE1 and A1048577 go one
  // column and one row beyond it.
  const std::vector<std::string> cases = {
      "<row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" s=\"1\"><v>45292</v></c>"
      "<c r=\"B1\" t=\"inlineStr\"><is><t>Дата «x» _x000A_</t></is></c>"
      "<c r=\"C1\" t=\"s\"><v>0</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\" s=\"2\"/><c r=\"C2\"></c></row>",
      "<row>\n  <c t='n' s='1' r='B3'><v>-1.5E3</v></c>\n\t<c><v>7</v></c>\n</row>\n<row>\n"
      "<c t=\"inlineStr\"><is><t xml:space=\"preserve\"> two\twords </t></is></c></row>",
      "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><v>kept</v></c><c r=\"B4\"><is><t>dropped</t>"
      "</is></c><c r=\"C4\" t=\"e\"><v>#N/A</v></c><c r=\"D4\" t=\"str\"><v>calc</v></c>"
      "<c r=\"E4\" t=\"d\"><v>2024-02-29T10:00:00</v></c><c r=\"F4\" t=\"inlineStr\"/></row>",
      "<row r=\"5\"></row><row r=\"6\"/><row r=\"7\"><c r=\"A7\"><v></v></c></row>",
      "<row r=\"1\"><c r=\"XFD1048576\"><v>1</v></c><c r=\"a2\"><v>2</v></c>"
      "<c r=\"B0003\"><v>3</v></c><c s=\"1\" r=\"C1\" t=\"n\"><v>4</v></c>"
      "<c t=\"n\" r=\"D1\"/><c r=\"E1\" t=\"n\" s=\"2\"><v>5</v></c></row>",
      "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>",
      "<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>",
      "<row r=\"1\"><c r=\"AAAA1\"><v>1</v></c></row>",
      "<row r=\"1\"><c r=\"\" s=\"1\"><v>1</v></c></row>",
      // Left to the scanner, wholly or from some point on.
      "<row r=\"1\"><c r=\"A1\"><f>SUM(B1:C1)</f><v>3</v></c><c r=\"B1\"><v>1 &amp; 2</v></c>"
      "<c r=\"C1\"><v/></c><c r=\"D1\" t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is>"
      "</c><c r=\"E1\" t=\"inlineStr\"><is><t>x</t><rPh><t>y</t></rPh></is></c></row>",
      "<row r=\"2\" x:r=\"9\" xmlns:x=\"m\"><x:c r=\"A2\"><x:v>1</x:v></x:c>"
      "<c r=\"B2\" ><v >2</v ></c ><c r=\"C2\"><v>a]b</v></c></row ><row r = \"3\">"
      "<c r=\"A3\" a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\">"
      "<v>3</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1\r\n2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\" x:r=\"2\"><c><v>2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>\xC3</v></c></row>",
      "<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>",
      // Faults the handler reports, after cells taken before them.
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A0\"><v>2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"q\"><v>2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"3\"><v>2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"0\"><c><v>2</v></c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"x\"/></row>",
      // Malformed after usual cells.
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</c></row>",
      "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></rows>",
      // Cells outside a row and values met inside other cells.
      "<c r=\"A1\"><v>1</v></c><row r=\"1\"><c r=\"B1\"><v>1<row r=\"2\"></row> <row r=\"3\">"
      "<c r=\"C3\"><v>2</v></c></row></v></c></row>",
      "<row r=\"1\"><c r=\"B1\"><v>1<row r=\"2\"></row> <row r=\"3\"></row>2</v></c></row>",
  };
  for (const std::string& rows : cases) {
    SCOPED_TRACE(rows);
    expect_alike(rows);
  }
}

TEST(XlsxCellShortcut, TakesTheUsualShapeItself) {
  // Counts what reaches the general path: with the shortcut the cells never become events.
  struct Counting : SheetHandler {
    using SheetHandler::SheetHandler;
    // Counts start tags that arrive as events; cells taken by the shortcut do not add to it.
    int starts = 0;
    // Passes the event on after counting, because the handler needs worksheet, sheetData and the
    // row to know where it is.
    void on_start(std::string_view name, const char** attributes) override {
      ++starts;
      SheetHandler::on_start(name, attributes);
    }
  };
  const SheetLookups lookups{kNoStrings, kStyles, ExcelDateSystem::From1900};
  CellLog log;
  Counting handler("book.xlsx", lookups, log);
  XmlFastScanner scanner(handler, &handler);
  // Fed in one piece, so no cell is cut in the middle and the count does not depend on where
  // pieces end.
  ASSERT_TRUE(
      scanner.feed(sheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\">"
                         "<is><t>x</t></is></c></row><row r=\"2\"><c><v>2</v></c></row>")));
  ASSERT_TRUE(scanner.finish());
  // worksheet, sheetData and the first row; the rest went through the shortcut.
  EXPECT_EQ(handler.starts, 3);
  // The type number 2 belongs to the inline string in B1. The cell in row 2 has no reference and
  // is given the first column of that row.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"0:1 s0 k0 '1'", "1:1 s0 k2 'x'", "end",
                                                 "0:2 s0 k0 '2'", "end"}));
}

}  // namespace
}  // namespace trelmor
