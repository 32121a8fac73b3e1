/*
 * Checks the byte stream that carries sheet cells from XlsCellEncoder to XlsCellDecoder, which
 * passes them on to a SheetTableBuilder. The tests feed bytes, ask complete(), and take the table
 * from the builder only after a yes. For streams that give no table, malformed() separates wrong
 * bytes from missing ones, and failure() returns the reason the writer sent.
 */
#include "common/io/detail/xls_cell_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "common/io/read_error.h"

namespace trelmor {
namespace {

std::string two_row_sheet() {
  XlsCellEncoder out;
  out.text(0, "Город");
  out.text(1, "Продажи");
  out.date(2, "Когда");
  out.row_end();
  out.text(0, "Омск");
  out.fraction(1, 2.5);
  out.date(2, "2024-03-05");
  out.row_end();
  // Only the middle column is set, so this row has gaps on both sides and a whole number under a
  // fraction.
  out.whole(1, 7);
  out.row_end();
  out.sheet_end();
  return out.bytes();
}

TEST(XlsCellStream, ATableArrivesWholeInPiecesOfAnySize) {
  const std::string bytes = two_row_sheet();
  // Pieces of one byte cut the stream inside every longer record; the last size feeds it in one
  // call.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, bytes.size()}) {
    SCOPED_TRACE(piece);
    SheetTableBuilder builder("book.xls", 1000);
    XlsCellDecoder decoder(builder);
    for (size_t at = 0; at < bytes.size(); at += piece)
      ASSERT_TRUE(decoder.feed(std::string_view(bytes).substr(at, piece)));
    ASSERT_TRUE(decoder.complete());
    const Table table = builder.finish();
    ASSERT_EQ(table.row_count(), 2u);
    EXPECT_EQ(table.name_texts(), (std::vector<std::string>{"Город", "Продажи", "Когда"}));
    EXPECT_EQ(table.column(0).text_at(0), "Омск");
    EXPECT_EQ(table.column(1).number_at(1), 7.0);
    EXPECT_EQ(table.column(2).type(), ColumnType::DateTime);
  }
}

TEST(XlsCellStream, AnswersThatAreNotWholeOrNotWellFormedAreNoTable) {
  const std::string whole = two_row_sheet();
  // The length is given explicitly because the bytes contain NULs, at which a plain C string would
  // end. No text follows the huge length, so the decoder must refuse it on the length alone.
  std::string long_text(1, 't');
  long_text += std::string("\0\0\0\0", 4) + std::string("\xff\xff\xff\x7f", 4);
  std::string far_column(1, 'w');
  far_column += std::string("\0\0\x01\0", 4) + std::string(8, '\0');
  struct Case {
    const char* name;
    std::string bytes;
    bool malformed;
  };
  // The first two cases are not malformed, since further bytes could still complete them.
  const Case cases[] = {
      {"cut short", whole.substr(0, whole.size() - 5), false},
      {"no end record", whole.substr(0, whole.size() - 1), false},
      {"bytes after the end", whole + "r", true},
      {"an unknown record", std::string("?"), true},
      {"a text longer than any cell", long_text, true},
      {"a column past the format's range", far_column, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetTableBuilder builder("book.xls", 1000);
    XlsCellDecoder decoder(builder);
    decoder.feed(c.bytes);
    EXPECT_FALSE(decoder.complete());
    EXPECT_EQ(decoder.malformed(), c.malformed);
  }
}

TEST(XlsCellStream, TheReadersReasonIsKept) {
  XlsCellEncoder out;
  out.failure("the workbook is password-protected");
  SheetTableBuilder builder("book.xls", 1000);
  XlsCellDecoder decoder(builder);
  // A failure record is well formed, so feed accepts it although the stream gives no table.
  ASSERT_TRUE(decoder.feed(out.bytes()));
  EXPECT_FALSE(decoder.complete());
  EXPECT_EQ(decoder.failure(), "the workbook is password-protected");
}

}  // namespace
}  // namespace trelmor
