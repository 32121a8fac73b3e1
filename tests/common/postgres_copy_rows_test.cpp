/*
 * Feeds hand-built binary copy streams to CopyRowsReader. The column kinds are fixed at
 * construction, messages go in through add_message, the trailer makes ended() true, and finish
 * then names the columns and hands over the table. Streams that do not fit must raise a ReadError
 * from add_message itself.
 */
#include "common/io/detail/postgres_copy_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "common/io/read_error.h"

namespace trelmor {
namespace {

// The pieces of a binary copy stream, written as the server writes them.
std::string big_endian(uint64_t value, int bytes) {
  std::string out;
  // The highest byte goes first: big_endian(3, 2) gives the bytes 00 03.
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}
// The explicit length 11 keeps the closing zero byte, at which a plain C string would end. The two
// zero words are the flags and the length of the header extension.
const std::string kHeader =
    std::string("PGCOPY\n\377\r\n\0", 11) + big_endian(0, 4) + big_endian(0, 4);
std::string field(const std::string& bytes) { return big_endian(bytes.size(), 4) + bytes; }
// A length of -1 means null, and no bytes follow it.
const std::string kNull = big_endian(0xFFFFFFFF, 4);
// A field count of -1 where a row would start ends the stream.
const std::string kTrailer = big_endian(0xFFFF, 2);

TEST(CopyRowsReader, ReadsTuplesSplitIntoMessages) {
  CopyRowsReader reader({CopyKind::Int64, CopyKind::Text, CopyKind::DateTime}, "test");
  // The header comes with the first tuple; the trailer may come alone.
  reader.add_message(kHeader + big_endian(3, 2) + field(big_endian(uint64_t(-5), 8)) +
                     field("Чай") + field(big_endian(0, 8)));
  reader.add_message(big_endian(3, 2) + kNull + field("Чай") + kNull);
  EXPECT_FALSE(reader.ended());
  reader.add_message(kTrailer);
  EXPECT_TRUE(reader.ended());
  const Table t = reader.finish({"n", "name", "when"});
  ASSERT_EQ(t.row_count(), 2u);
  EXPECT_EQ(t.column(0).cell(0), Cell{int64_t{-5}});
  EXPECT_TRUE(t.column(0).is_missing(1));
  EXPECT_EQ(t.column(1).text_at(1), "Чай");
  // Both rows hold the same text, which the dictionary keeps once.
  EXPECT_EQ(t.column(1).dictionary().size(), 1u);
  // The server counts from 2000-01-01.
  EXPECT_EQ(t.column(2).cell(0), Cell{make_date(2000, 1, 1)});
  EXPECT_TRUE(t.column(2).is_missing(1));
}

TEST(CopyRowsReader, RefusesStreamsThatDoNotFitTheColumns) {
  // One whole row of 2 + 4 + 8 = 14 bytes; its first 4 bytes, used below, stop inside the field
  // length.
  const std::string one_int = big_endian(1, 2) + field(big_endian(1, 8));
  const struct {
    std::string message;
    const char* what;
  } cases[] = {
      {"PGCOPY", "no binary copy header"},
      {kHeader + big_endian(2, 2) + field(big_endian(1, 8)) + field("x"), "a row of 2 fields"},
      {kHeader + big_endian(1, 2) + field(big_endian(1, 4)), "a field of 4 bytes where 8"},
      {kHeader + big_endian(1, 2) + big_endian(8, 4) + "abc", "a cut field"},
      {kHeader + one_int.substr(0, 4), "a cut row"},
      {kHeader + kTrailer + one_int, "data after the end"},
  };
  for (const auto& c : cases) {
    // A new reader each time, so that no case meets bytes left by the one before.
    CopyRowsReader reader({CopyKind::Int64}, "test");
    try {
      reader.add_message(c.message);
      ADD_FAILURE() << c.what;
    } catch (const ReadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace trelmor
