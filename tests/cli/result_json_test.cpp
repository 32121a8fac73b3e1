/*
 * Pins down how results turn into JSON, from single cells and column names up to the full text of
 * a document. The lower tests look at values one by one; the later ones build a ResultsStorage,
 * pass it with log lines through results_json and compare the output of results_json_text byte for
 * byte. A change of spacing alone therefore fails here.
 */
#include "desktop/cli/result_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trelmor::cli {
namespace {

using nlohmann::ordered_json;

TEST(ResultJson, CellsByKind) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Cell cell;
    const char* json;
  };
  // 9007199254740993 is 2^53 + 1, which a double would round to ...992. JSON has no token for NaN
  // or infinity, so they become null and strings. The time with 250000 in its last field is
  // written in whole seconds.
  const Case cases[] = {
      {Cell{}, "null"},
      {Cell{int64_t{-42}}, "-42"},
      {Cell{int64_t{9007199254740993}}, "9007199254740993"},  // beyond doubles: stays exact
      {Cell{2.5}, "2.5"},
      {Cell{3.0}, "3.0"},  // a fractional column keeps its point
      {Cell{0.1 + 0.2}, "0.30000000000000004"},
      {Cell{1e300}, "1e+300"},
      {Cell{std::nan("")}, "null"},
      {Cell{inf}, "\"inf\""},
      {Cell{-inf}, "\"-inf\""},
      {Cell{true}, "true"},
      {Cell{std::string("Молоко \"2,5%\"")}, "\"Молоко \\\"2,5%\\\"\""},
      {Cell{make_datetime({{2024, 2, 29}, 13, 5, 9, 250000})}, "\"2024-02-29T13:05:09\""},
      {Cell{make_date(1969, 12, 31)}, "\"1969-12-31T00:00:00\""},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_json(c.cell).dump(-1, ' ', false), c.json) << c.json;
}

TEST(ResultJson, DoublesReadBackExactly) {
  // Values whose shortest exact text is long or extreme; 5e-324 is the smallest positive double.
  // The comparison is exact, with no tolerance.
  for (double v : {0.1 + 0.2, 1.0 / 3.0, -2.0 / 7.0 * 1e-300, 123456789.123456789, 5e-324}) {
    const std::string text = cell_json(Cell{v}).dump();
    EXPECT_EQ(ordered_json::parse(text).get<double>(), v) << text;
  }
}

TEST(ResultJson, ColumnNamesAreTextsOrNumbers) {
  EXPECT_EQ(column_name_json(ColumnName("Значение")).dump(-1, ' ', false), "\"Значение\"");
  EXPECT_EQ(column_name_json(ColumnName::numeric(2023)).dump(), "2023");
  EXPECT_EQ(column_name_json(ColumnName::numeric(-1.5)).dump(), "-1.5");
  // A name that only looks like a number stays text.
  EXPECT_EQ(column_name_json(ColumnName("2024")).dump(), "\"2024\"");
}

TEST(ResultJson, TablesInStorageOrderWithOneRowPerLine) {
  Table mixed;
  mixed.set_column(ColumnName("Имя"), Column::texts({{"a"}, std::nullopt}));
  // The second list marks nulls: the 0 in the second row is flagged, so it must appear as null and
  // not as 0.
  mixed.set_column(ColumnName::numeric(2023), Column::int64s({7, 0}, {0, 1}));
  mixed.set_column(ColumnName("m"), Column::mixed({Cell{1.5}, Cell{std::string("x")}}));
  analysis::ResultsStorage storage;
  storage.store("Второй", mixed);
  // A table without columns still appears, with both lists empty.
  storage.store("Пустой", Table{});

  const ordered_json doc = results_json({"🚀 старт", "   Готово"}, storage);
  const std::string text = results_json_text(doc);
  EXPECT_EQ(text,
            "{\n"
            " \"log\": [\n"
            "  \"🚀 старт\",\n"
            "  \"   Готово\"\n"
            " ],\n"
            " \"tables\": [\n"
            "  {\n"
            "   \"name\": \"Второй\",\n"
            "   \"columns\": [\"Имя\", 2023, \"m\"],\n"
            "   \"rows\": [\n"
            "    [\"a\", 7, 1.5],\n"
            "    [null, null, \"x\"]\n"
            "   ]\n"
            "  },\n"
            "  {\n"
            "   \"name\": \"Пустой\",\n"
            "   \"columns\": [],\n"
            "   \"rows\": []\n"
            "  }\n"
            " ]\n"
            "}\n");
  // The special layout must not change the content: parsing it gives the same document, key order
  // included.
  EXPECT_EQ(ordered_json::parse(text), doc);
}

TEST(ResultJson, EmptyRunAndInvalidBytes) {
  // The byte 0xFF cannot occur in UTF-8. It must come out as U+FFFD, the bytes EF BF BD, and not
  // make the output fail.
  const std::string text = results_json_text(results_json({"bad \xff byte"}, {}));
  EXPECT_EQ(text, "{\n \"log\": [\n  \"bad \xEF\xBF\xBD byte\"\n ],\n \"tables\": []\n}\n");
}

}  // namespace
}  // namespace trelmor::cli
