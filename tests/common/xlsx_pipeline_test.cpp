// Reading a workbook in turn with expat is the reference: the quick scanner, the inflating
// thread and the building thread must give the same table or the same error, wherever the
// pieces and batches handed between them are cut.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using namespace testing_support;

struct NamedPipeline {
  std::string name;
  XlsxPipeline pipeline;
};

const std::vector<NamedPipeline>& pipelines() {
  // Built on the first call and shared by the tests after that. Fields not named here keep the
  // defaults of XlsxPipeline. Pieces of a few bytes cut through tags, entities and the two-byte
  // Cyrillic letters; with 1-byte pieces every such letter is split.
  static const std::vector<NamedPipeline> all = {
      {"in turn, quick scan", {.threaded = false, .quick_scan = true}},
      {"in turn, quick scan without the cell shortcut, 3-byte pieces",
       {.threaded = false, .quick_scan = true, .cell_shortcut = false, .chunk_bytes = 3}},
      {"threaded, expat, 5-byte pieces",
       {.threaded = true, .quick_scan = false, .chunk_bytes = 5, .batch_bytes = 40}},
      {"threaded, quick, 7-byte pieces, one cell a batch",
       {.threaded = true, .quick_scan = true, .chunk_bytes = 7, .batch_bytes = 1}},
      {"threaded, quick, 1-byte pieces",
       {.threaded = true, .quick_scan = true, .chunk_bytes = 1, .batch_bytes = 1000}},
      {"threaded, quick, 4 KiB pieces",
       {.threaded = true, .quick_scan = true, .chunk_bytes = 4096, .batch_bytes = 512}},
  };
  return all;
}

// The table as text, or the error it ends in.
std::string outcome(const std::string& bytes, const XlsxLimits& limits,
                    const XlsxPipeline& pipeline) {
  try {
    const Table table = read_xlsx_bytes(bytes, "book.xlsx", limits, pipeline);
    std::string text;
    for (size_t c = 0; c < table.column_count(); ++c) {
      // The type is part of the text because a column of missing values would otherwise look the
      // same whatever its type.
      text +=
          table.name(c).text + " " + std::string(column_type_name(table.column(c).type())) + ":";
      for (const std::string& cell : show_column(table.column(c))) text += " " + cell;
      text += "\n";
    }
    return text;
  } catch (const ReadError& e) {
    return std::string("error: ") + e.what();
  }
}

// The reference reads in turn with expat, in pieces of the same size: where damaged data
// shows depends on how much is asked of the inflater at once, in any reader.
void expect_same_everywhere(const std::string& bytes, const XlsxLimits& limits = {}) {
  for (const NamedPipeline& p : pipelines()) {
    SCOPED_TRACE(p.name);
    // The reference is read anew for each pipeline, since its piece size follows that pipeline's.
    // Batch size is left at its default.
    const XlsxPipeline reference{
        .threaded = false, .quick_scan = false, .chunk_bytes = p.pipeline.chunk_bytes};
    EXPECT_EQ(outcome(bytes, limits, p.pipeline), outcome(bytes, limits, reference));
  }
}

// 300 rows of every cell kind; `row_extra(r)` is put at the end of row r.
std::string many_rows(const std::function<std::string(int)>& row_extra = {}) {
  // The header of column B is shared string 0, so these rows need a workbook with a shared string
  // table, and the dates in column C need a style 1. book() supplies both.
  std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Товар</t></is></c>"
      "<c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>Дата</t></is></c>"
      "<c r=\"D1\" t=\"inlineStr\"><is><t>Флаг</t></is></c></row>";
  for (int r = 2; r <= 301; ++r) {
    const std::string n = std::to_string(r);
    // Row 2, for example, holds a text with an entity, an _x000A_ escape and non-ASCII letters,
    // then 2.500000, the day number 45002 in style 1, and false.
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>P&amp;" +
            std::to_string(r % 7) + " _x000A_ «х»</t></is></c><c r=\"B" + n + "\"><v>" +
            std::to_string(r * 1.25) + "</v></c><c r=\"C" + n + "\" s=\"1\"><v>" +
            std::to_string(45000 + r) + "</v></c><c r=\"D" + n + "\" t=\"b\"><v>" +
            std::to_string(r % 2) + "</v></c>";
    // An empty std::function throws when called, and both the default argument and the "plain"
    // case pass one.
    if (row_extra) rows += row_extra(r);
    rows += "</row>";
  }
  return rows;
}

std::string book(const std::string& rows) {
  return HandMadeWorkbook(rows, "<si><t>Сумма</t></si>", date_styles()).bytes();
}

TEST(XlsxPipeline, FixturesReadAlikeEveryWay) {
  for (const auto& entry : std::filesystem::directory_iterator(data_path("xlsx"))) {
    SCOPED_TRACE(entry.path().filename().string());
    expect_same_everywhere(read_bytes(entry.path()));
  }
}

TEST(XlsxPipeline, ValuesAndFaultsAnywhereInALongSheet) {
  const auto at_row = [](int row, std::string extra) {
    // Captured by value, because the returned function is called long after at_row has ended and
    // its arguments are gone.
    return [row, extra](int r) { return r == row ? extra : std::string(); };
  };
  const auto both = [](std::function<std::string(int)> a, std::function<std::string(int)> b) {
    return [a, b](int r) { return a(r) + b(r); };
  };
  const std::string comment = "<!-- the quick scanner leaves this to expat -->";
  const std::string bad_value = "<c r=\"E1\"><v>twelve</v></c>";
  // The cell is closed while its value is still open, which is a mismatched tag.
  const std::string malformed = "<c r=\"F1\"><v>1</c>";
  struct Case {
    std::string name;
    std::function<std::string(int)> extra;
  };
  // Faults and comments come in both orders because work that runs ahead can meet a later one
  // first: malformed XML in row 250 may be seen before the bad value of row 150 is converted. The
  // outcome must still be that of reading in turn.
  const std::vector<Case> cases = {
      {"plain", {}},
      {"comment late, after cells were built", at_row(290, comment)},
      {"comment in the first row", at_row(2, comment)},
      {"bad value after a comment", both(at_row(100, comment), at_row(200, bad_value))},
      {"bad value before a comment", both(at_row(100, bad_value), at_row(200, comment))},
      {"bad value before malformed XML", both(at_row(150, bad_value), at_row(250, malformed))},
      {"bad value just before malformed XML", at_row(150, bad_value + malformed)},
      {"malformed XML before a bad value", both(at_row(150, malformed), at_row(250, bad_value))},
      {"character reference", at_row(120, "<c r=\"G1\" t=\"inlineStr\"><is><t>&#65;</t></is></c>")},
      {"carriage returns", at_row(60, "<c r=\"G1\" t=\"inlineStr\"><is><t>a\r\nb</t></is></c>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_everywhere(book(many_rows(c.extra)));
  }
}

TEST(XlsxPipeline, SharedStringsReadAlikeEveryWay) {
  std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Текст</t></is></c></row>";
  // Rows 2 to 201 name items 2 to 149 and then 0 to 51, so each of the 150 items is used at least
  // once. The cells carry no reference and take their column from their place in the row.
  for (int r = 2; r <= 201; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"s\"><v>" + std::to_string(r % 150) +
            "</v></c></row>";
  const auto items = [](const std::string& late) {
    std::string text;
    for (int i = 0; i < 150; ++i) {
      // Every third item is made of two runs, which are joined, and a phonetic reading in rPh,
      // which is not part of the text. The others carry an escape for the letter A.
      text += i % 3 == 0 ? "<si><r><t>Р" + std::to_string(i) +
                               "</t></r><r><t xml:space=\"preserve\"> &amp; "
                               "б</t></r><rPh><t>ф</t></rPh></si>"
                         : "<si><t>item " + std::to_string(i) + " _x0041_</t></si>";
      if (i == 140) text += late;
    }
    return text;
  };
  // The insertion follows item 140. The last one closes the table there, which leaves items 141 to
  // 149 behind the end of the root element.
  for (const std::string& late :
       {std::string(), std::string("<!-- late -->"), std::string("<si><t>a</t></si></sst>")}) {
    SCOPED_TRACE(late);
    expect_same_everywhere(HandMadeWorkbook(rows, items(late)).bytes());
  }
}

TEST(XlsxPipeline, LimitsHoldTheSameWhenExpatReadsTheSheetAgain) {
  // The comment in row 295 makes the quick scanner give up after most of the sheet is read, so
  // expat starts over. Bytes or cells counted in the first attempt must not count against the
  // second.
  const HandMadeWorkbook workbook(many_rows([](int r) { return r == 295 ? "<!-- late -->" : ""; }),
                                  "<si><t>Сумма</t></si>", date_styles());
  const std::string bytes = workbook.bytes();
  uint64_t all_parts = 0;
  for (const auto& [name, content] : workbook.parts) all_parts += content ? content->size() : 0;

  XlsxLimits just_enough;
  // Exactly the uncompressed size of all parts: if the sheet's bytes were counted twice, this
  // limit would be passed. One byte less must end in an error.
  just_enough.max_total_bytes = all_parts;
  XlsxLimits too_little;
  too_little.max_total_bytes = all_parts - 1;
  XlsxLimits few_cells;
  // With four columns 700 cells are used up near row 175, well before the comment in row 295.
  few_cells.max_cells = 700;
  for (const XlsxLimits& limits : {just_enough, too_little, few_cells}) {
    SCOPED_TRACE(limits.max_total_bytes);
    expect_same_everywhere(bytes, limits);
  }
  // Comparing with the reference would also succeed if both ended in the same error, so this shows
  // that the exact limit does let all 300 rows through.
  const XlsxPipeline quick_in_turn{.threaded = false, .quick_scan = true};
  EXPECT_EQ(read_xlsx_bytes(bytes, "book.xlsx", just_enough, quick_in_turn).row_count(), 300u);
}

TEST(XlsxPipeline, StatedDimensionReadsAlikeEveryWay) {
  // The stated range is right, then far too small, then the largest a sheet can have. The 301 rows
  // of four columns exceed the 700 cells of the second check in any case.
  for (const std::string ref : {"A1:D301", "A1:D2", "A1:XFD1048576"}) {
    HandMadeWorkbook workbook(many_rows(), "<si><t>Сумма</t></si>", date_styles());
    // A reference into the workbook's own parts, so the insertion changes what bytes() packs. The
    // workbook is made afresh on each pass, or the dimensions would pile up.
    std::string& sheet = *workbook.parts["xl/worksheets/sheet1.xml"];
    sheet.insert(sheet.find("<sheetData>"), "<dimension ref=\"" + ref + "\"/>");
    XlsxLimits few_cells;
    few_cells.max_cells = 700;
    SCOPED_TRACE(ref);
    expect_same_everywhere(workbook.bytes());
    expect_same_everywhere(workbook.bytes(), few_cells);
  }
}

TEST(XlsxPipeline, DamagedCompressedDataEndsAlike) {
  const std::string intact = book(many_rows());
  // Bytes changed at several places of the archive, most of them inside the large sheet.
  for (size_t eighth = 1; eighth < 8; ++eighth) {
    // Each pass damages a fresh copy in one place. Inverting a byte always changes it, whatever
    // its value was, so no pass leaves the archive intact.
    std::string damaged = intact;
    const size_t at = damaged.size() * eighth / 8;
    for (size_t i = at; i < at + 4 && i < damaged.size(); ++i)
      damaged[i] = static_cast<char>(~damaged[i]);
    SCOPED_TRACE(at);
    expect_same_everywhere(damaged);
  }
}

}  // namespace
}  // namespace trelmor
