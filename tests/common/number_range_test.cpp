// Numbers beyond what a double holds: too small is zero (with its sign), too large is
// infinity (with its sign), whatever the notation, and the same through every reader.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/io/csv_reader.h"
#include "common/io/detail/xlsx_limits.h"
#include "common/text/number_parse.h"
#include "common/text/number_scan.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using testing_support::HandMadeWorkbook;

const double kInf = std::numeric_limits<double>::infinity();

struct Spelling {
  std::string text;
  double expected;
};

std::string zeros(size_t count) { return std::string(count, '0'); }

std::vector<Spelling> spellings() {
  return {
      // Underflow: below the smallest subnormal.
      {"0." + zeros(400) + "1", 0.0},
      {"-0." + zeros(400) + "1", -0.0},
      {"." + zeros(400) + "1", 0.0},
      {"+0." + zeros(400) + "1", 0.0},
      {"0." + zeros(400) + "1e5", 0.0},
      {"0." + zeros(400) + "1E+20", 0.0},
      {zeros(30) + "." + zeros(400) + "7", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"2.4e-324", 0.0},
      {"123.456e-99999999999999999999999999", 0.0},
      {"-9" + zeros(50) + "e-500", -0.0},
      // Overflow: beyond the largest double.
      {"1" + zeros(400), kInf},
      {"-1" + zeros(400), -kInf},
      {"+1" + zeros(400), kInf},
      {"1" + zeros(400) + ".", kInf},
      {"1" + zeros(400) + ".25", kInf},
      {"0.0001e400", kInf},
      {"0." + zeros(20) + "5e99999999999999999999999", kInf},
      {"1e309", kInf},
      {"-1.8e308", -kInf},
      // In range, though written with hundreds of digits or a far exponent.
      {"0." + zeros(400) + "1e400", 0.1},
      {"1" + zeros(400) + "e-400", 1.0},
      {"-1" + zeros(400) + "e-398", -100.0},
      {"0." + zeros(300) + "1", 1e-301},
      {zeros(400) + "12", 12.0},
      {"5e-324", std::numeric_limits<double>::denorm_min()},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"0." + zeros(400), 0.0},
      {"0e99999999999999999999", 0.0},
      {"-0." + zeros(400) + "e-999999", -0.0},
  };
}

// Bits, so that 0 and -0 differ.
uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

TEST(NumberRange, ParsersGiveZeroOrInfinityBySize) {
  for (const Spelling& s : spellings()) {
    SCOPED_TRACE(s.text.substr(0, 40) + "... (" + std::to_string(s.text.size()) + " chars)");
    const auto parsed = parse_number(s.text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(bits(parsed->value), bits(s.expected)) << parsed->value;
    const auto scanned = scan_number(s.text);
    ASSERT_TRUE(scanned.has_value());
    EXPECT_EQ(bits(scanned->value), bits(s.expected)) << scanned->value;
  }
}

// The CSV reader (on one thread and on several) and the workbook reader (each pipeline) give
// the parser's value; the web upload reads through the same readers.
TEST(NumberRange, EveryReaderAgrees) {
  const std::vector<Spelling> cases = spellings();
  std::string csv = "v,k\n";
  std::string rows = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>v</t></is></c></row>";
  for (size_t i = 0; i < cases.size(); ++i) {
    csv += cases[i].text + ",x\n";
    const std::string row = std::to_string(i + 2);
    rows += "<row r=\"" + row + "\"><c r=\"A" + row + "\"><v>" + cases[i].text + "</v></c></row>";
  }
  std::vector<std::pair<std::string, Table>> tables;
  tables.emplace_back("CSV, one thread", read_csv_text(csv, "n.csv", {.threads = 1}));
  tables.emplace_back("CSV, in chunks",
                      read_csv_text(csv, "n.csv", {.chunk_bytes = 512, .threads = 2}));
  const std::string workbook = HandMadeWorkbook(rows).bytes();
  XlsxPipeline threaded;
  threaded.threaded = true;
  XlsxPipeline plain;
  plain.threaded = false;
  plain.quick_scan = false;
  tables.emplace_back("XLSX, threaded", read_xlsx_bytes(workbook, "n.xlsx", {}, threaded));
  tables.emplace_back("XLSX, expat", read_xlsx_bytes(workbook, "n.xlsx", {}, plain));
  for (const auto& [name, table] : tables) {
    SCOPED_TRACE(name);
    ASSERT_EQ(table.row_count(), cases.size());
    const Column& column = table.column(0);
    ASSERT_EQ(column.type(), ColumnType::Float64);
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(cases[i].text.substr(0, 40));
      EXPECT_EQ(bits(column.number_at(i)), bits(cases[i].expected)) << column.number_at(i);
    }
  }
}

}  // namespace
}  // namespace trelmor
