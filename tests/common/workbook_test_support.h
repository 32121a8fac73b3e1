/*
 * Builds XLSX packages in memory and turns parsed tables into text for comparison.
 * HandMadeWorkbook fills a map from part names to XML, a test may replace or drop parts through
 * with(), and bytes() hands what is left to make_zip, which writes the archive into a libzip
 * memory buffer. On the checking side, expect_table walks a Table beside a list of ExpectedColumn
 * and prints its cells through show_cell, so expectations are written in that notation. The
 * fixture expectations at the end are plain data for the same function.
 */
#pragma once

// Helpers shared by the workbook reader tests: an in-memory zip writer for hand-made
// XLSX packages, fixture paths and cell printing.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/table/table.h"
#include "tests/support/files.h"

namespace trelmor::testing_support {

// TRELMOR_TEST_DATA is a macro that must be defined before this header is compiled. An absolute
// argument would replace the data folder, because operator/ then drops its left side.
inline std::filesystem::path data_path(const std::string& relative) {
  return std::filesystem::path(TRELMOR_TEST_DATA) / relative;
}

using test_support::read_bytes;
using test_support::ScratchFolder;
using test_support::write_bytes;

struct ZipEntry {
  std::string name;
  std::string content;
  // Applies to this entry alone; false stores the content uncompressed.
  bool compress = true;
  std::string password;  // AES-256 encryption when not empty
};

// The bytes of a zip archive holding the entries in order.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) throw std::runtime_error("zip_source_buffer_create failed");
  // The archive takes over one reference to the buffer and zip_close releases it. This extra
  // reference keeps the buffer alive so that the finished bytes can be read afterwards.
  zip_source_keep(buffer);
  // ZIP_TRUNCATE starts a new archive without trying to parse the still empty buffer as an
  // existing one.
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open_from_source failed");
  for (const ZipEntry& e : entries) {
    // The final 0 means that libzip neither copies nor frees the content. It is read only during
    // zip_close, so the entries must stay unchanged until then.
    zip_source_t* data = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
    // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry instead of failing, so the
    // last content given for a name wins.
    const zip_int64_t index =
        zip_file_add(archive, e.name.c_str(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("zip_file_add failed");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             e.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    // A libzip built without AES support fails here, so the test stops rather than going on with
    // an unencrypted entry.
    if (!e.password.empty() && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                                       ZIP_EM_AES_256, e.password.c_str()) != 0)
      throw std::runtime_error("zip_file_set_encryption failed");
  }
  // Compression, encryption and writing happen in this call, so the buffer has no usable size or
  // content before it succeeds.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  // Gives back the reference taken by zip_source_keep.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace of the r: prefix in the workbook part, and as the beginning of
// relationship types, to which "/worksheet" and the like are appended.
constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// The parts of a small hand-made workbook with one sheet, "xl/worksheets/sheet1.xml".
// Parts can be replaced or, with std::nullopt, left out before zipping.
struct HandMadeWorkbook {
  // Keyed by the path inside the package. The map keeps its keys sorted, so entries enter the
  // archive in that order, not in the order they were set.
  std::map<std::string, std::optional<std::string>> parts;

  // The three strings are XML fragments inserted without escaping. An empty shared_items or styles
  // leaves out both the part and the relationship that points to it.
  explicit HandMadeWorkbook(const std::string& sheet_rows, const std::string& shared_items = "",
                            const std::string& styles = "", bool date1904 = false) {
    parts["_rels/.rels"] = std::string("<Relationships xmlns=\"") + kPackageRelNs +
                           "\"><Relationship Id=\"rId1\" Type=\"" + kRelNs +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    parts["xl/workbook.xml"] =
        std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">" +
        (date1904 ? "<workbookPr date1904=\"1\"/>" : "") +
        "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // Left without its closing tag so that the optional relationships can be appended; the tag is
    // added when the part is stored.
    std::string rels = std::string("<Relationships xmlns=\"") + kPackageRelNs + "\">" +
                       "<Relationship Id=\"rId1\" Type=\"" + kRelNs +
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!shared_items.empty()) {
      rels += std::string("<Relationship Id=\"rId2\" Type=\"") + kRelNs +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
      parts["xl/sharedStrings.xml"] =
          std::string("<sst xmlns=\"") + kMainNs + "\">" + shared_items + "</sst>";
    }
    if (!styles.empty()) {
      rels += std::string("<Relationship Id=\"rId3\" Type=\"") + kRelNs +
              "/styles\" Target=\"styles.xml\"/>";
      parts["xl/styles.xml"] =
          std::string("<styleSheet xmlns=\"") + kMainNs + "\">" + styles + "</styleSheet>";
    }
    parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
    parts["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + kMainNs +
                                        "\"><sheetData>" + sheet_rows + "</sheetData></worksheet>";
  }

  // Changes only the named part. Dropping the styles part, for example, leaves its relationship in
  // place, which gives a package with a dangling reference.
  HandMadeWorkbook& with(const std::string& part, std::optional<std::string> content) {
    parts[part] = std::move(content);
    return *this;
  }

  std::string bytes(bool compress = true) const {
    std::vector<ZipEntry> entries;
    for (const auto& [name, content] : parts)
      if (content) entries.push_back({name, *content, compress, ""});
    return make_zip(entries);
  }
};

// Styles with cell formats 0 (General), 1 (built-in date 14), 2 (custom "dd.mm.yyyy hh:mm").
inline std::string date_styles() {
  // A cell's s attribute counts positions in cellXfs, so s="2" means format 164. The xf in
  // cellStyleXfs also has format 14: a reader that counted it too would take s="0" for a date.
  return "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd.mm.yyyy hh:mm\"/></numFmts>"
         "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
         "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf "
         "numFmtId=\"164\"/></cellXfs>";
}

// A cell as text for comparisons: "-" missing, 12 whole, 2.5 fractional (shortest form),
// true/false, 'text', and date-times as "YYYY-MM-DDTHH:MM:SS" plus ".mmm" when not whole seconds.
inline std::string show_cell(const Cell& c) {
  // The case numbers are positions in the Cell variant, so a change in the order of its
  // alternatives must be repeated here; otherwise std::get throws.
  switch (c.index()) {
    case 1: return std::to_string(std::get<int64_t>(c));
    case 2: {
      char buf[64];
      // A fractional 4.0 prints as "4", just like a whole 4. expect_table therefore compares the
      // column type as well.
      std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(c));
      return buf;
    }
    case 3: return std::get<bool>(c) ? "true" : "false";
    case 4: return "'" + std::get<std::string>(c) + "'";
    case 5: {
      const DateTime t = std::get<DateTime>(c);
      std::string s = format_iso_seconds(t);
      // The % operator keeps the sign, so moments before the epoch need the second step: -250000
      // micros become 750000 and print as ".750".
      const int64_t micros = ((t.micros % kMicrosPerSecond) + kMicrosPerSecond) % kMicrosPerSecond;
      // Any remainder adds a fraction, even one below a millisecond: 400 micros print as ".000",
      // which still differs from a whole second.
      if (micros != 0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, ".%03lld", static_cast<long long>(micros / 1000));
        s += buf;
      }
      return s;
    }
    default: return "-";
  }
}

inline std::vector<std::string> show_column(const Column& column) {
  std::vector<std::string> out;
  for (size_t r = 0; r < column.size(); ++r) out.push_back(show_cell(column.cell(r)));
  return out;
}

// One expected column: name, storage type and cells as show_cell prints them.
struct ExpectedColumn {
  std::string name;
  ColumnType type;
  std::vector<std::string> cells;
};

inline void expect_table(const Table& table, const std::vector<ExpectedColumn>& expected) {
  // A wrong column count ends this function before the loop could index a missing column, but the
  // calling test goes on.
  ASSERT_EQ(table.column_count(), expected.size())
      << "column names: " << ::testing::PrintToString(table.name_texts());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("column " + std::to_string(i) + " \"" + expected[i].name + "\"");
    EXPECT_EQ(table.name(i).text, expected[i].name);
    EXPECT_EQ(column_type_name(table.column(i).type()), column_type_name(expected[i].type));
    EXPECT_EQ(show_column(table.column(i)), expected[i].cells);
  }
}

// What every variant of tests/data/*/types.* holds, formula columns aside.
inline std::vector<ExpectedColumn> expected_types_columns() {
  using T = ColumnType;
  // The gap in Qty does not turn it into a fractional column, and the "4" in Price is a Float64
  // cell.
  return {
      {"Товар", T::Text, {"'Чай'", "'Кофе'", "'Сок'", "'Вода'"}},
      {"Qty", T::Int64, {"10", "20", "-", "-3"}},
      {"Price", T::Float64, {"2.5", "3.75", "4", "0.125"}},
      {"InStock", T::Bool, {"true", "false", "true", "false"}},
      {"Day",
       T::DateTime,
       {"2024-01-15T00:00:00", "2024-02-29T00:00:00", "-", "1999-12-31T00:00:00"}},
      {"Moment",
       T::DateTime,
       {"2024-01-15T10:30:00", "2024-02-29T23:59:59", "-", "2000-01-01T06:00:00"}},
      {"Note", T::Text, {"'ok'", "-", "-", "-"}},
      {"Mixed", T::Mixed, {"1", "'x'", "2.5", "true"}},
      {"Err", T::Int64, {"-", "-", "-", "7"}},
  };
}

// What tests/data/*/layout.* holds.
inline std::vector<ExpectedColumn> expected_layout_columns() {
  using T = ColumnType;
  // Each column lists four cells, with "-" where a row has none. The column without values is
  // expected as Float64.
  return {
      {"id", T::Int64, {"1", "2", "3", "4"}},
      {"id.1", T::Int64, {"10", "-", "-", "-"}},
      {"Unnamed: 2", T::Text, {"'c1'", "-", "-", "'c4'"}},
      {"2023", T::Int64, {"5", "6", "7", "-"}},
      {"Name", T::Text, {"'a'", "'b'", "-", "-"}},
      {"2024-01-01", T::Float64, {"1.5", "-", "-", "-"}},
      {"Unnamed: 6", T::Text, {"-", "'wide'", "-", "-"}},
      {"Empty", T::Float64, {"-", "-", "-", "-"}},
  };
}

}  // namespace trelmor::testing_support
