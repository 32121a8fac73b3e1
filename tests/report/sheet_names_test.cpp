/*
 * Checks how table names become sheet names. Names are cut by code points, the styled report then
 * resolves clashes with numbered suffixes, and the contents sheet's name stays reserved. The
 * chosen names keep the order of the input, so a name and its sheet are matched by position. Link
 * targets are then built from sheet names.
 */
#include "desktop/report/sheet_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace trelmor::report {
namespace {

TEST(SheetNames, CutsCountCodePointsNotBytes) {
  struct Case {
    std::string text;
    size_t count;
    std::string cut;
  };
  const Case cases[] = {
      {"Общие_показатели", 5, "Общие"},
      {"📑 Содержание", 3, "📑 С"},
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"", 4, ""},
      {"ab😀cd", 3, "ab😀"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_code_points(c.text, c.count), c.cut) << c.text;
    // A count beyond the end returns the text whole: "abc" cut to 10 still has 3 code points.
    EXPECT_EQ(code_point_count(c.cut), std::min(c.count, code_point_count(c.text))) << c.text;
  }
  EXPECT_EQ(code_point_count("📑 Содержание"), 12u);
}

TEST(SheetNames, CatalogueNamesStayDistinctAndOnlyTheLongFourAreCut) {
  std::set<std::string> styled, plain;
  std::vector<size_t> lost;
  const std::vector<std::string> chosen = styled_sheet_names(analysis::sheet_order());
  for (size_t i = 0; i < chosen.size(); ++i) {
    // The styled cut at 27 leaves room for a suffix within the 31 characters that a sheet name may
    // have; the plain cut uses all 31.
    const std::string& name = analysis::sheet_order()[i];
    // No catalogue name needs a suffix: each chosen name is the plain cut.
    EXPECT_EQ(chosen[i], first_code_points(name, 27));
    styled.insert(chosen[i]);
    plain.insert(plain_sheet_name(name));
    lost.push_back(code_point_count(name) - code_point_count(chosen[i]));
  }
  EXPECT_EQ(styled.size(), 22u);
  EXPECT_EQ(plain.size(), 22u);
  // What each name loses to the cut at 27, in catalogue order: a name of 33 code points loses 6.
  const std::vector<size_t> expected_loss = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 2, 1, 0, 0, 1, 6};
  EXPECT_EQ(lost, expected_loss);
  EXPECT_EQ(plain_sheet_name("Прогноз_по_продуктам_Топ20_30дней"),
            "Прогноз_по_продуктам_Топ20_30дн");
}

TEST(SheetNames, ClashesTakeTheFirstFreeSuffix) {
  // Exactly as long as the cut, so anything appended to it is cut off again and the names collide.
  const std::string a27(27, 'a');
  const std::vector<std::string> listed = {
      a27 + "xyz",     // cut
      a27 + "uvw",     // same cut: _1
      a27 + "_1",      // cuts to the first, and its own name "…_1" is taken: _2
      "📑 Содержание",  // the contents sheet's name: _1
      "short",
      "short",  // a repeated name outside the catalogue is suffixed too
  };
  const std::vector<std::string> expected = {a27,     a27 + "_1", a27 + "_2", "📑 Содержание_1",
                                             "short", "short_1"};
  EXPECT_EQ(styled_sheet_names(listed), expected);
}

TEST(SheetNames, ListedTablesLeaveOutTheContentsNamesAndFollowTheCanonicalOrder) {
  analysis::ResultsStorage storage;
  for (const char* name : {"Метрики_по_продуктам", "Своя_таблица", "Содержание", "Общие_показатели",
                           "📑 Содержание", "Динамика_по_годам"})
    storage.store(name, Table{});
  // Stored out of order on purpose. Both spellings of the contents name drop out, and the table
  // outside the catalogue comes after the known ones.
  const std::vector<std::string> expected = {"Общие_показатели", "Метрики_по_продуктам",
                                             "Динамика_по_годам", "Своя_таблица"};
  EXPECT_EQ(styled_listed_tables(storage), expected);
}

TEST(SheetNames, LinkLocationsQuoteTheSheetName) {
  EXPECT_EQ(sheet_a1_location("📑 Содержание"), "'📑 Содержание'!A1");
  // An apostrophe inside the quoted name is doubled, or it would end the quotation early.
  EXPECT_EQ(sheet_a1_location("It's"), "'It''s'!A1");
}

}  // namespace
}  // namespace trelmor::report
