// The shared string table is bounded as it is read: a workbook of a few megabytes whose table
// holds hundreds of millions of empty items ends in a read error at the bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/common/shared_strings_bomb.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using namespace testing_support;

std::string read_failure(const std::string& bytes, const XlsxLimits& limits,
                         const XlsxPipeline& pipeline) {
  try {
    read_xlsx_bytes(bytes, "bomb.xlsx", limits, pipeline);
  } catch (const ReadError& e) {
    return e.what();
  }
  return "(read without error)";
}

std::vector<std::pair<std::string, XlsxPipeline>> pipelines() {
  XlsxPipeline threaded;
  threaded.threaded = true;
  XlsxPipeline expat;
  expat.threaded = false;
  expat.quick_scan = false;
  expat.fast_inflate = false;
  return {{"quick scan, threaded", threaded}, {"expat, zlib", expat}};
}

// "<si/>" items, 2 GB inflated for 400 million in a file of about 14 MB. The sheet's header
// names the last item and a number.
std::string shared_strings_bomb(uint64_t items) {
  const std::string sheet = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>" + std::to_string(items - 1) +
                            "</v></c><c r=\"B1\"><v>7</v></c></row>";
  HandMadeWorkbook workbook(sheet, "<si/>");
  RawZip zip;
  for (const auto& [name, content] : workbook.parts)
    if (name != "xl/sharedStrings.xml") zip.add_stored(name, *content);
  zip.add_deflated(
      "xl/sharedStrings.xml",
      empty_items_deflated(std::string("<sst xmlns=\"") + kMainNs + "\">", items, "</sst>"));
  return zip.bytes();
}

// The reader stops at the bound, not after the 2 GB: shown with a bound lowered to keep the
// test short under the sanitizers; the default one stops this bomb within 1/20 of its items.
TEST(XlsxListBounds, BombStopsAtTheBound) {
  constexpr uint64_t kItems = 400'000'000;
  const std::string bytes = shared_strings_bomb(kItems);
  EXPECT_LT(bytes.size(), size_t{20} << 20);
  EXPECT_LT(XlsxLimits{}.max_shared_strings, kItems / 20);
  XlsxLimits limits;
  limits.max_shared_strings = 200'000;
  for (const auto& [name, pipeline] : pipelines()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_failure(bytes, limits, pipeline),
              "bomb.xlsx: part xl/sharedStrings.xml: holds more than 200000 shared strings");
  }
}

// The bomb's construction is sound: with few enough items it is an ordinary workbook.
TEST(XlsxListBounds, SmallBombIsAWorkbook) {
  for (const auto& [name, pipeline] : pipelines()) {
    SCOPED_TRACE(name);
    for (const uint64_t items : {2, 3, 300, 1000, 5000}) {
      const Table table = read_xlsx_bytes(shared_strings_bomb(items), "small.xlsx", {}, pipeline);
      EXPECT_EQ(table.row_count(), 0u);
      EXPECT_EQ(table.name_texts(), (std::vector<std::string>{"Unnamed: 0", "7"}));
    }
  }
}

// Up to the bound a table reads as before; one item more is refused, empty or not.
TEST(XlsxListBounds, BoundCountsEveryItem) {
  XlsxLimits limits;
  limits.max_shared_strings = 3;
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"
      "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c></row>";
  const std::string three = "<si><t>name</t></si><si><t>a</t></si><si><r><t>b</t></r></si>";
  for (const auto& [name, pipeline] : pipelines()) {
    SCOPED_TRACE(name);
    const Table table =
        read_xlsx_bytes(HandMadeWorkbook(rows, three).bytes(), "ok.xlsx", limits, pipeline);
    ASSERT_EQ(table.row_count(), 2u);
    EXPECT_EQ(table.name(0).text, "name");
    EXPECT_EQ(table.column(0).text_at(0), "a");
    EXPECT_EQ(table.column(0).text_at(1), "b");
    for (const char* extra : {"<si/>", "<si><t>c</t></si>"})
      EXPECT_EQ(read_failure(HandMadeWorkbook(rows, three + extra).bytes(), limits, pipeline),
                "bomb.xlsx: part xl/sharedStrings.xml: holds more than 3 shared strings");
  }
}

// The lists of the workbook's other parts are bounded in the same way.
TEST(XlsxListBounds, OtherListsAreBoundedToo) {
  XlsxLimits limits;
  limits.max_list_entries = 3;
  const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  HandMadeWorkbook plain(rows, "", date_styles());
  // Three cell formats, one number format, two relationships, one sheet: within the bound.
  ASSERT_EQ(read_xlsx_bytes(plain.bytes(), "ok.xlsx", limits).column_count(), 1u);

  const std::string styles = *plain.parts.at("xl/styles.xml");
  const std::string rels = *plain.parts.at("xl/_rels/workbook.xml.rels");
  const std::string workbook = *plain.parts.at("xl/workbook.xml");
  const auto inserted = [](std::string text, const std::string& before, const std::string& more) {
    return text.insert(text.find(before), more);
  };
  struct Case {
    std::string part;
    std::string content;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"xl/styles.xml", inserted(styles, "</cellXfs>", "<xf numFmtId=\"0\"/>"),
       "bomb.xlsx: part xl/styles.xml: holds more than 3 cell formats"},
      {"xl/styles.xml",
       inserted(styles, "</numFmts>",
                "<numFmt numFmtId=\"165\" formatCode=\"0\"/><numFmt numFmtId=\"166\" "
                "formatCode=\"0\"/><numFmt numFmtId=\"165\" formatCode=\"0\"/>"),
       "bomb.xlsx: part xl/styles.xml: holds more than 3 number formats"},
      {"xl/_rels/workbook.xml.rels",
       inserted(rels, "</Relationships>",
                "<Relationship Id=\"rId8\" Type=\"x\" Target=\"y\"/><Relationship "
                "Id=\"rId9\" Type=\"x\" Target=\"z\"/>"),
       "bomb.xlsx: part xl/_rels/workbook.xml.rels: holds more than 3 relationships"},
      {"xl/workbook.xml", inserted(workbook, "</sheets>", "<sheet/><sheet/><sheet/>"),
       "bomb.xlsx: part xl/workbook.xml: holds more than 3 sheets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    HandMadeWorkbook changed = plain;
    changed.with(c.part, c.content);
    for (const auto& [name, pipeline] : pipelines())
      EXPECT_EQ(read_failure(changed.bytes(), limits, pipeline), c.message) << name;
  }
}

}  // namespace
}  // namespace trelmor
