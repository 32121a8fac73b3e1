/*
 * Checks the upload path from the inside out: strict base64, then the data URL around it, then
 * update_columns, which reads the file and makes its table current. The outcome of update_columns
 * has three forms: none when the contents are missing or cannot be decoded, one without columns
 * when the file is refused or unreadable, and one with the column names on success. Only success
 * may replace the current table, which the failure tests check against the table that preload()
 * stored.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "webtool/upload/base64.h"
#include "webtool/upload/data_url.h"
#include "webtool/upload/update_columns.h"

namespace trelmor::web {
namespace {

std::string fixture(const std::string& relative) {
  // Binary mode keeps the workbook bytes as they are on platforms that translate line ends.
  std::ifstream in(std::string(TRELMOR_TEST_DATA) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + relative);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string data_url(const std::string& bytes, const std::string& media = "text/csv") {
  return "data:" + media + ";base64," + encode_base64(bytes);
}

// Worked example for the left-over bits: in "QR==" the R is 17, binary 010001. The one decoded
// byte takes its upper two bits, and the remaining 0001 would have to be 0000, as it is in "QQ==".
TEST(Base64, DecodesStrictStandardBase64Only) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", std::string()},
      {"QQ==", std::string("A")},
      {"QUI=", std::string("AB")},
      {"QUJD", std::string("ABC")},
      {"0J/RgA==", std::string("\xD0\x9F\xD1\x80")},
      {"+/+/", std::string("\xFB\xFF\xBF")},
      {"QQ", std::nullopt},    // padding missing
      {"QQ=", std::nullopt},   // length not a multiple of 4
      {"QR==", std::nullopt},  // left-over bits set
      {"QUJ=", std::nullopt},  // left-over bits set
      {"Q===", std::nullopt},
      {"====", std::nullopt},
      {"QQ==QQ==", std::nullopt},  // padding inside
      {"QU I", std::nullopt},
      {"QUJD\n", std::nullopt},
      {"-_-_", std::nullopt},  // URL-safe alphabet
      {"QUJ\xD0", std::nullopt},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(decode_base64(text), bytes) << text;
}

TEST(Base64, RoundTripsEveryLength) {
  std::string bytes;
  // Compares before it appends, so the lengths run from 0 to 39 and meet each kind of padding. The
  // added values wrap around a byte and include ones above 127.
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes);
    bytes.push_back(static_cast<char>(i * 37 + 200));
  }
}

TEST(Base64, DecodesInPlaceFromTheStart) {
  std::string text = "0J/RgEFC";
  // Eight characters become six bytes, written over the front of the same string. The string keeps
  // its length, so only the returned count tells where the bytes end.
  EXPECT_EQ(decode_base64_in_place(text), 6u);
  // The literal is split because a \x escape takes in every hex digit that follows, and the A and
  // B would become part of \x80.
  EXPECT_EQ(text.substr(0, 6),
            "\xD0\x9F\xD1\x80"
            "AB");
  std::string bad = "QUJD!UJD";
  EXPECT_EQ(decode_base64_in_place(bad), std::nullopt);
}

// A long text is decoded in blocks and checked once per block: a character outside the
// alphabet is caught wherever it falls, at either side of a block's end too.
TEST(Base64, LongTextsAreCheckedThroughout) {
  std::string bytes;
  // 99999 is a multiple of 3, so the encoded text has no padding and a '=' is wrong at every
  // position tried below.
  for (int i = 0; i < 99999; ++i) bytes.push_back(static_cast<char>((i * 7919) >> 3));
  const std::string text = encode_base64(bytes);
  ASSERT_EQ(text.size(), 133332u);  // 33333 quads: 8 full blocks of 4096 and a short one
  EXPECT_EQ(decode_base64(text), bytes);
  // A block of 4096 quads is 16384 characters, so 16383 and 16384 lie on either side of the first
  // block's end. The eighth block ends at 8 * 16384 = 131072, and the last position falls in the
  // short block after it.
  for (const size_t pos : {size_t{0}, size_t{5}, size_t{16383}, size_t{16384}, size_t{16387},
                           size_t{131071}, size_t{131072}, text.size() - 2}) {
    for (const char bad : {'!', '=', ' ', '\n', '-', '_', '\x80', '\xFF', '\0'}) {
      std::string broken = text;
      broken[pos] = bad;
      EXPECT_EQ(decode_base64(broken), std::nullopt) << pos << " " << int(bad);
    }
  }
}

TEST(DataUrl, DecodesInPlaceAfterTheComma) {
  std::string contents = "data:text/csv;base64,QUJD";
  const std::optional<std::string_view> bytes = data_url_bytes_in_place(contents);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, "ABC");
  // The header with its comma is 21 bytes long, and the decoded bytes start right behind it in the
  // same buffer.
  EXPECT_EQ(bytes->data(), contents.data() + 21);
  // Each text is a copy because the call needs a string it can write to. The last one has a single
  // comma but five characters of base64.
  for (std::string bad : {"QUJD", "data:,QUJD,", "a,QU,D", ",QUJD,QUJD", "data:,QUJD="})
    EXPECT_EQ(data_url_bytes_in_place(bad), std::nullopt) << bad;
}

TEST(DataUrl, NeedsExactlyOneComma) {
  EXPECT_EQ(data_url_bytes("data:text/csv;base64,QUJD"), "ABC");
  EXPECT_EQ(data_url_bytes(",QUJD"), "ABC");  // the header is not looked at
  EXPECT_EQ(data_url_bytes("data:text/csv;base64"), std::nullopt);
  EXPECT_EQ(data_url_bytes("data:text/csv;base64,QUJD,QUJD"), std::nullopt);
  EXPECT_EQ(data_url_bytes("data:text/csv;base64,QUJD!"), std::nullopt);
}

class UpdateColumns : public ::testing::Test {
 protected:
  // Every upload in a test goes to the same table holder and the same log, so a later one sees
  // what an earlier one left.
  std::optional<UploadOutcome> upload(const std::optional<std::string>& contents,
                                      const std::optional<std::string>& name) {
    return update_columns(contents, name, current, log);
  }
  // The table that an earlier upload made current.
  void preload() {
    ASSERT_TRUE(upload(data_url("Old\n1\n"), "old.csv"));
    // Holding this pointer keeps the old table alive, so a new table cannot get its address, and
    // comparing pointers is enough to show that the table was not replaced.
    before = current.get();
    log.str("");
  }

  CurrentTable current;
  std::ostringstream log;
  std::shared_ptr<const Table> before;
};

TEST_F(UpdateColumns, CsvUploadBecomesCurrent) {
  const auto outcome =
      upload(data_url("Регион,Город,Продажи\nВосток,A,10\nЗапад,B,\n"), "продажи.csv");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->columns, (std::vector<std::string>{"Регион", "Город", "Продажи"}));
  EXPECT_EQ(outcome->status, "Загружен: продажи.csv");
  EXPECT_EQ(current.get()->row_count(), 2u);
  // The second row leaves this cell blank, and the column is numeric all the same.
  EXPECT_TRUE(current.get()->column("Продажи").is_number());
  EXPECT_EQ(log.str(), "");
}

TEST_F(UpdateColumns, HeaderWithoutRowsIsAccepted) {
  const auto outcome = upload(data_url("A,B\n"), "empty.csv");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->columns, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(current.get()->row_count(), 0u);
}

TEST_F(UpdateColumns, WorkbooksAreRecognisedFromTheirBytes) {
  // The last two names carry the other format's ending, so reading by name alone would fail on
  // them.
  const std::pair<std::string, std::string> cases[] = {
      {"xls/layout.xls", "layout.xls"},
      {"xlsx/layout.xlsx", "layout.xlsx"},
      {"xlsx/layout.xlsx", "really-xlsx.xls"},  // an XLSX workbook named .xls
      {"xls/layout.xls", "really-xls.xlsx"},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(name);
    const auto outcome = upload(data_url(fixture(path), "application/octet-stream"), name);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->status, "Загружен: " + name);
    EXPECT_FALSE(outcome->columns.empty());
    EXPECT_EQ(outcome->columns, current.get()->name_texts());
  }
}

TEST_F(UpdateColumns, OnlyTheFirstSheetIsRead) {
  const std::string bytes = fixture("xlsx/sheet_order.xlsx");
  const auto outcome = upload(data_url(bytes), "sheets.xlsx");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->columns, current.get()->name_texts());
}

TEST_F(UpdateColumns, NoContentsOrBadDataUrlIsNoUpdate) {
  preload();
  // No contents at all, no comma, two commas, base64 of the wrong length, and a space within it.
  // The current table and the log must both stay untouched.
  const std::optional<std::string> cases[] = {std::nullopt, "data:text/csv;base64", "data:a,b,QUJD",
                                              "data:text/csv;base64,QUJD=", "data:,Q Q=="};
  for (const auto& contents : cases) EXPECT_FALSE(upload(contents, "x.csv"));
  EXPECT_EQ(current.get(), before);
  EXPECT_EQ(log.str(), "");
}

TEST_F(UpdateColumns, UnsupportedNamesAreRefused) {
  preload();
  // The contents are a valid CSV file, so the name alone causes the refusal. The ending is
  // case-sensitive and needs its dot: "SALES.CSV" and "csv" are both refused. Unlike a read
  // failure, this leaves no log line.
  for (const std::string name : {"SALES.CSV", "data.txt", "book.xlsm", "csv", ""}) {
    const auto outcome = upload(data_url("A\n1\n"), name);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->columns.empty());
    EXPECT_EQ(outcome->status, "Неподдерживаемый формат файла: " + name);
  }
  EXPECT_EQ(current.get(), before);
  EXPECT_EQ(log.str(), "");
}

TEST_F(UpdateColumns, ReadFailuresAreReportedAndKeepTheTable) {
  preload();
  struct Case {
    std::string bytes, name;
  };
  // The names have supported endings, so these files get as far as a reader. The empty one does
  // too: nothing after the comma decodes to zero bytes, not to a bad data URL.
  const Case cases[] = {
      {fixture("csv/cp1251_cyrillic.csv"), "cp1251.csv"},  // not UTF-8
      {"A,B\n1,2\n", "text.xlsx"},                         // not a workbook
      {"PK\x03\x04 broken zip", "broken.xlsx"},
      {"", "empty.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's line, so that the checks below see only the one for this file.
    log.str("");
    const auto outcome = upload(data_url(c.bytes), c.name);
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->columns.empty());
    const std::string prefix = "Ошибка загрузки файла: " + c.name + ". ";
    ASSERT_TRUE(outcome->status.starts_with(prefix)) << outcome->status;
    const std::string message = outcome->status.substr(prefix.size());
    EXPECT_FALSE(message.empty());
    // The name is already in the prefix, so the message in the status must not begin with it
    // again.
    EXPECT_FALSE(message.starts_with(c.name)) << "the status names the file once";
    // The log line keeps the reader's whole message, file name included.
    EXPECT_TRUE(log.str().starts_with("Ошибка загрузки файла: ")) << log.str();
    EXPECT_TRUE(log.str().ends_with(message + "\n")) << log.str();
  }
  EXPECT_EQ(current.get(), before);
}

}  // namespace
}  // namespace trelmor::web
