// Deflated parts are inflated with ISA-L rather than by libzip: the tables must be the same,
// and damaged members must end in libzip's own words.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"
#include "common/io/workbook_reader.h"
#include "tests/common/workbook_test_support.h"

namespace trelmor {
namespace {

using namespace testing_support;

// Neither of these two pipelines starts a thread, and they differ in fast_inflate alone, so a
// difference between their outcomes points to the inflater.
constexpr XlsxPipeline kFast{.threaded = false, .fast_inflate = true};
constexpr XlsxPipeline kLibzip{.threaded = false, .fast_inflate = false};

// A table and an error both become one string, so a single EXPECT_EQ covers either ending.
// Exceptions other than ReadError are let through and fail the test.
std::string outcome(const std::string& bytes, const XlsxPipeline& pipeline) {
  try {
    const Table table = read_xlsx_bytes(bytes, "book.xlsx", XlsxLimits{}, pipeline);
    std::string text;
    for (size_t c = 0; c < table.column_count(); ++c) {
      text += table.name(c).text + ":";
      for (const std::string& cell : show_column(table.column(c))) text += " " + cell;
      text += "\n";
    }
    return text;
  } catch (const ReadError& e) {
    return std::string("error: ") + e.what();
  }
}

// Row 1 holds 7919 % 300 = 119 and row 2 holds 238; 7919 shares no factor with 300, so the same
// 300 texts come round every 300 rows.
std::string long_sheet() {
  std::string rows;
  for (int r = 1; r <= 3000; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Товар " +
            std::to_string(r * 7919 % 300) + "</t></is></c><c r=\"B" + n + "\"><v>" +
            std::to_string(r * 1.25) + "</v></c></row>";
  }
  return HandMadeWorkbook(rows).bytes();
}

// Where the sheet's member lies in the archive: its local header and central record.
struct Member {
  size_t local = 0;
  size_t central = 0;
  size_t data = 0;
  uint32_t compressed = 0;
};

// Walks from signature to signature until the part's name follows, 30 bytes into a local header or
// 46 into a central record. Signature bytes that turn up by chance inside compressed data are thus
// passed over.
Member sheet_member(const std::string& zip) {
  const std::string name = "xl/worksheets/sheet1.xml";
  Member m;
  m.local = zip.find("PK\x03\x04");
  while (m.local != std::string::npos && zip.compare(m.local + 30, name.size(), name) != 0)
    m.local = zip.find("PK\x03\x04", m.local + 4);
  m.central = zip.find("PK\x01\x02");
  while (m.central != std::string::npos && zip.compare(m.central + 46, name.size(), name) != 0)
    m.central = zip.find("PK\x01\x02", m.central + 4);
  EXPECT_NE(m.local, std::string::npos);
  EXPECT_NE(m.central, std::string::npos);
  uint16_t name_length = 0, extra_length = 0;
  std::memcpy(&name_length, zip.data() + m.local + 26, 2);
  std::memcpy(&extra_length, zip.data() + m.local + 28, 2);
  // The data starts after the name and the extra field, whose lengths come from the local header
  // because the central record may state another extra length.
  m.data = m.local + 30 + name_length + extra_length;
  std::memcpy(&m.compressed, zip.data() + m.local + 18, 4);
  return m;
}

// Sets a 32-bit field in both the local header and the central record.
void set_field(std::string& zip, const Member& m, size_t local_at, size_t central_at,
               uint32_t value) {
  // Offsets count from each record's own signature: the CRC-32 is at 14 and 16, the compressed
  // size at 18 and 20.
  std::memcpy(zip.data() + m.local + local_at, &value, 4);
  std::memcpy(zip.data() + m.central + central_at, &value, 4);
}

TEST(XlsxInflate, TablesAsLibzipGivesThem) {
  std::vector<std::string> books = {long_sheet()};
  for (const auto& entry : std::filesystem::directory_iterator(data_path("xlsx")))
    books.push_back(read_bytes(entry.path()));
  for (const std::string& bytes : books) {
    const std::string expected = outcome(bytes, kLibzip);
    EXPECT_EQ(outcome(bytes, kFast), expected);
    // The long sheet is over 300 KB, so pieces of 1000 bytes give several hundred joins between
    // the threads.
    EXPECT_EQ(outcome(bytes, {.threaded = true, .fast_inflate = true, .chunk_bytes = 1000}),
              expected);
  }
}

TEST(XlsxInflate, DamagedMembersInLibzipsWords) {
  const std::string intact = long_sheet();
  const Member m = sheet_member(intact);
  ASSERT_GT(m.compressed, 100u);
  const std::string prefix =
      "error: book.xlsx: part xl/worksheets/sheet1.xml: the compressed data is damaged (";
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  std::vector<Case> cases;
  {
    std::string b = intact;
    uint32_t crc = 0;
    std::memcpy(&crc, b.data() + m.local + 14, 4);
    // The deflate data stays valid, so the fault can show only once the checksum of the inflated
    // bytes is compared.
    set_field(b, m, 14, 16, crc ^ 1);
    cases.push_back({"another CRC-32", b, "CRC error)"});
  }
  {
    std::string b = intact;
    // Bit 0 marks the last block and bits 1 and 2 give its type; setting 0x06 fills both type bits
    // and keeps the mark.
    b[m.data] = static_cast<char>(b[m.data] | 0x06);  // block type 3 does not exist
    cases.push_back({"no deflate block", b, "Zlib error: data error)"});
  }
  {
    std::string b = intact;
    // Just the stated size is halved. No byte is removed, so the offsets stored in the archive
    // still hold.
    set_field(b, m, 18, 20, m.compressed / 2);
    cases.push_back({"cut in half", b, "CRC error)"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(c.bytes, kLibzip), prefix + c.reason);
    EXPECT_EQ(outcome(c.bytes, kFast), prefix + c.reason);
  }
}

}  // namespace
}  // namespace trelmor
