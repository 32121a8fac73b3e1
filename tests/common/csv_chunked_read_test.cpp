// A text read in chunks on several threads must give exactly what one pass gives: the same
// storage, placeholders and dictionary order of every column, or the same error.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/io/csv_reader.h"
#include "common/io/detail/csv_chunks.h"
#include "common/io/read_error.h"
#include "tests/support/counted_windows.h"
#include "tests/support/files.h"

namespace trelmor {
namespace {

using test_support::CountedWindows;
using test_support::Fetches;
using test_support::ScratchFolder;
using test_support::write_bytes;

// Every stored value of a column, placeholders under missing cells included.
std::string storage_of(const Column& column) {
  std::string out = std::string(column_type_name(column.type())) + " missing:";
  for (const uint8_t m : column.missing_mask()) out += m ? '1' : '0';
  out += " values:";
  switch (column.type()) {
    case ColumnType::Int64:
      for (const int64_t v : column.int64_values()) out += " " + std::to_string(v);
      break;
    case ColumnType::Float64:
      for (const double v : column.float64_values()) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        out += " " + std::to_string(bits);
      }
      break;
    case ColumnType::Text:
      for (const uint32_t code : column.text_codes()) out += " " + std::to_string(code);
      out += " dictionary:";
      for (const std::string_view text : column.dictionary().values())
        out += " [" + std::string(text) + "]";
      break;
    default: out += " unexpected type";
  }
  return out;
}

std::string describe(const std::function<Table()>& read) {
  try {
    const Table table = read();
    std::string out;
    for (size_t c = 0; c < table.column_count(); ++c)
      out += table.name(c).text + ": " + storage_of(table.column(c)) + "\n";
    return out;
  } catch (const ReadError& e) {
    return std::string("error: ") + e.what();
  }
}

constexpr CsvReadOptions kOnePass{.chunk_bytes = CsvReadOptions{}.chunk_bytes, .threads = 1};

// Reads `csv` from memory and from a file, in chunks of each of `chunk_sizes` bytes, also
// fetching the file `window_bytes` at a time.
// Returns what one pass gives.
std::string expect_same_in_chunks(const std::string& csv, const std::vector<size_t>& chunk_sizes,
                                  size_t window_bytes = 5) {
  ScratchFolder folder;
  const auto path = folder.path() / "t.csv";
  write_bytes(path, csv);
  const std::string one_pass = describe([&] { return read_csv_text(csv, "t.csv", kOnePass); });
  for (const size_t chunk : chunk_sizes) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
    const CsvReadOptions chunked{.chunk_bytes = chunk, .threads = 2};
    EXPECT_EQ(describe([&] { return read_csv_text(csv, "t.csv", chunked); }), one_pass);
    EXPECT_EQ(describe([&] { return read_csv_file(path, chunked); }), one_pass);
    EXPECT_EQ(describe([&] { return read_csv_file_in_windows(path, window_bytes, chunked); }),
              one_pass);
  }
  return one_pass;
}

const std::vector<size_t> kTinyChunks = {1, 2, 3, 4, 5, 7, 11, 16, 29, 64};

TEST(CsvChunkedRead, SmallTextsReadAsInOnePass) {
  const std::vector<std::string> cases = {
      // boundaries inside quoted fields, on CRLF pairs, in doubled quotes
      "a,b\r\n1,\"x\r\ny\"\r\n2,\"\"\"q\"\"\"\r\n3,\"ab\"cd\r\n4,\"p,\nq\n\"\r\n",
      // a quoted field that looks like whole records
      "a,b\n1,\"x\n2,3\n\"\"4\"\",5\n6,\"\n7,8\n",
      // right after a byte order mark; lone CRs; blank lines; last record without a break
      "\xEF\xBB\xBF"
      "a,b\r1,2\r\r  \r3,4",
      "\xEF\xBB\xBF\"a\nb\",c\n1,2\n",
      // texts that first appear in later chunks, and again in earlier ones' order
      "k,v\nx,1\ny,2\nx,3\nz,4\ny,5\nw,6\nz,7\nv,8\nx,9\n",
      // a column of numbers that turns to text late, its numbers' texts kept as written
      "n,m\n1,1\n2,2.5\n007,3\n1.50,\n\n4,4\nA-1,5\n5,6\n-0,7\n",
      // a text first, numbers after it in later chunks
      "c,d\nx,1\n1,2\n2.50,3\n007,4\n,5\nNULL,6\n3,7\n",
      // whole numbers widened to fractional ones late, with missing cells between
      "n\n1\n\n3\n-4\n\n4.5\n\n6\n9007199254740993\n",
      // empty columns that turn to numbers or text late
      "a,b,c\n,,\n,,\n,1,\n,2,x\nq,,\n",
      // lines longer than the header, blank lines, missing markers, short lines
      "a,b\n1,2,3\n\n   \nNULL,x\n#N/A,\n5\n,,,\n\t\n6,y\n",
      // characters of many bytes split anywhere
      "имя,знак\nЖук,✓\n\xF0\x9F\x98\x80,€\nЁж,\"д\nе\"\n",
      // lines and a quoted field across many chunks, one with no line break at all
      "a,b\n1," + std::string(150, 'x') + "\n2,\"" + std::string(90, 'y') + "\"\r\n3,z\n",
      "a,b\n1," + std::string(120, 'x') + "\r\n" + std::string(70, 'w') + "\r",
      "a,b\n1,\"" + std::string(60, 'x') + "\n" + std::string(80, 'y') + "\"\n2,3",
      // a header only, with and without a line break
      "a,b\n",
      "a,b",
      "\n\n \t\nname,n\nЖук,1\n",
  };
  for (const std::string& csv : cases) {
    SCOPED_TRACE(csv);
    expect_same_in_chunks(csv, kTinyChunks);
  }
}

TEST(CsvChunkedRead, FaultsAreThoseOfOnePass) {
  const std::vector<std::string> cases = {
      // the first invalid UTF-8 wins over a later one and over an unclosed quote before it
      "a\n1\n\"never closed\n2\n\xFF\n",
      "a,b\n1,\"x\ny\"\n\xC3\n2,\"z\n\"\n\xFF\n",
      // an unclosed quote whose line counts the breaks inside earlier quoted fields
      "a,b\n\"x\ny\",1\n\"p\r\nq\",2\n3,\"4\n5\n",
      "a\n\"x\n\xFF",
      "a,b\n1,2\n\xD0\x96\xD0\n",
      // no header
      "",
      "\r\n\r\n",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF \n\t\n",
  };
  for (const std::string& csv : cases) {
    SCOPED_TRACE(csv);
    EXPECT_TRUE(expect_same_in_chunks(csv, kTinyChunks).starts_with("error: t.csv: "));
  }
}

TEST(CsvChunkedRead, TooWideHeadersAndTooShortLinesFailAsInOnePass) {
  std::string too_wide(2 * 16385 - 1, ',');
  for (size_t i = 0; i < too_wide.size(); i += 2) too_wide[i] = 'a';
  EXPECT_EQ(expect_same_in_chunks("\n" + too_wide + "\n1\n", {1000, 40000}, 4096),
            "error: t.csv: line 2: the header has more than 16384 columns");

  // A wide header, then more one-character lines than the cell limit allows.
  std::string sparse(2 * 1000 - 1, ',');
  for (size_t i = 0; i < sparse.size(); i += 2) sparse[i] = 'a';
  sparse += "\n";
  for (int i = 0; i < 1100; ++i) sparse += i == 40 ? "\"x\ny\"\n" : "x\n";
  EXPECT_EQ(expect_same_in_chunks(sparse, {100, 1000, 40000}, 4096),
            "error: t.csv: line 1051: the lines are too short for so wide a header: the table "
            "would be far larger than the file");
}

// Enough rows for chunks of their own and for the columns to be sized from the first ones.
TEST(CsvChunkedRead, ManyRowsReadAsInOnePass) {
  std::string csv = "id,amount,name,late,code\r\n";
  for (int i = 0; i < 3000; ++i) {
    csv += i % 7 == 0 ? "0" + std::to_string(i) : std::to_string(i);
    csv += i % 11 == 0 ? ",\"1,5\"" : "," + std::to_string(i % 13) + ".25";
    csv += ",\"Товар \"\"" + std::to_string(i % 40) + "\"\"\r\n✓\"";
    csv += i == 2500 ? ",late text" : "," + std::to_string(i);
    csv += i == 3 ? ",C-3\r\n" : "," + std::to_string(i % 500) + "\r\n";
  }
  csv += "X-1,,\r\n";
  expect_same_in_chunks(csv, {150, 5000}, 4096);
}

// A chunk inside a long line finds no line start in its own bytes and looks no further: the
// record that covers it is read once, by the chunk where it starts. Reading is linear in the
// text, however long its lines, where looking for the next line start from every chunk would
// fetch the rest of the line again per chunk.
TEST(CsvChunkedRead, LongLinesAreFetchedAboutOnce) {
  const std::string line(size_t{1} << 20, 'x');
  std::string many_short;
  for (int i = 0; i < 3000; ++i) many_short += std::to_string(i) + ",v\n";
  const std::vector<std::string> cases = {
      "id,note\n1," + line + "\n2,short\n",
      "id,note\n1,\"" + line + "\"\r\n2,b\n",
      "id,note\n1,a\n2," + line,
      "id,note\n" + many_short + "3," + line + "\n" + many_short + "4," + line + "\n",
      // line breaks inside the quoted field now and then: chunks that start after them guess
      // wrong and are read again where the field ends
      "id,note\n1,\"" + line + "\n" + line + "\n\"\n" + many_short,
  };
  constexpr size_t kChunk = size_t{4} << 10;
  for (const std::string& csv : cases) {
    SCOPED_TRACE(csv.substr(0, 40));
    Fetches fetches;
    const CsvTextSource source{csv.size(), [&](size_t start) {
                                 return std::make_unique<CountedWindows>(csv, csv.size(), start,
                                                                         1024, fetches);
                               }};
    const std::string chunked = describe([&] {
      auto table = read_csv_in_chunks(source, kChunk);
      if (!table) throw ReadError("no table");
      return std::move(*table);
    });
    EXPECT_EQ(chunked, describe([&] { return read_csv_text(csv, "t.csv", kOnePass); }));
    EXPECT_LE(fetches.bytes.load(), 3 * csv.size());
  }
}

}  // namespace
}  // namespace trelmor
