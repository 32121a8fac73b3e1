// Runs the CSV reader over every case of the csv-spectrum acid test (an npm package installed
// by `npm ci`) and compares it cell by cell with the expected JSON, where every value is a
// string: text cells must equal it exactly, number cells must equal the number it reads as,
// and an empty string stands for a missing cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "common/io/csv_reader.h"
#include "common/text/number_parse.h"

namespace trelmor {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const fs::path kSpectrum = TRELMOR_NODE_MODULES "/csv-spectrum";

// csv-spectrum 2.0.0 gives a different phone number in location_coordinates.json than in its
// CSV (1234567890 against 2095257564); the CSV is the source of truth.
void correct_known_errata(const std::string& name, Json& rows) {
  if (name == "location_coordinates") rows[0]["Contact Phone Number"] = "2095257564";
}

void expect_cell(const Column& column, size_t row, const std::string& expected) {
  if (expected.empty()) {
    EXPECT_TRUE(column.is_missing(row));
    return;
  }
  ASSERT_FALSE(column.is_missing(row));
  if (column.is_number()) {
    const auto number = parse_number(expected);
    ASSERT_TRUE(number.has_value()) << "a number column holds \"" << expected << "\"";
    EXPECT_EQ(column.number_at(row), number->value);
  } else {
    ASSERT_EQ(column.type(), ColumnType::Text);
    EXPECT_EQ(column.text_at(row), expected);
  }
}

TEST(CsvSpectrum, EveryCaseMatchesItsJson) {
  ASSERT_TRUE(fs::is_directory(kSpectrum / "csvs")) << kSpectrum << " is missing: run `npm ci`";
  size_t cases = 0;
  for (const auto& entry : fs::directory_iterator(kSpectrum / "csvs")) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream json_file(kSpectrum / "json" / (name + ".json"));
    ASSERT_TRUE(json_file.good());
    Json rows = Json::parse(json_file);
    if (rows.is_object()) rows = Json::array({rows});  // one case holds a single object
    correct_known_errata(name, rows);

    const Table table = read_csv_file(entry.path());
    ASSERT_EQ(table.row_count(), rows.size());
    ASSERT_FALSE(rows.empty());
    std::vector<std::string> names;
    for (const auto& [key, value] : rows[0].items()) names.push_back(key);
    ASSERT_EQ(table.name_texts(), names);
    for (size_t r = 0; r < rows.size(); ++r)
      for (const auto& [key, value] : rows[r].items()) {
        SCOPED_TRACE("row " + std::to_string(r) + ", column " + key);
        expect_cell(table.column(key), r, value.get<std::string>());
      }
    ++cases;
  }
  EXPECT_EQ(cases, 12u);
}

}  // namespace
}  // namespace trelmor
