#include "desktop/report/print_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop/report/sheet_names.h"

namespace trelmor::report {
namespace {

TEST(PrintSetup, PageHeaderCentresTheTitleAsPlainText) {
  struct Case {
    std::string title;
    std::string header;
  };
  const Case cases[] = {
      {"Динамика_по_месяцам", "&CДинамика_по_месяцам"},
      // "&P" in a title would otherwise print the page number.
      {"Цены & Прибыль &P", "&CЦены && Прибыль &&P"},
      {"", "&C"},
  };
  for (const Case& c : cases) EXPECT_EQ(page_header(c.title), c.header) << c.title;
}

TEST(PrintSetup, ALongTitleIsCutToFitTheHeader) {
  // Four-byte characters and doubled ampersands are the worst case for the 255-byte limit.
  std::string title;
  for (int i = 0; i < 200; ++i) title += i % 2 ? "&" : "😀";
  const std::string header = page_header(title);
  EXPECT_LE(header.size(), 255u);
  EXPECT_EQ(header.rfind("&C😀&&😀", 0), 0u);
  EXPECT_GT(code_point_count(header), 50u);
}

}  // namespace
}  // namespace trelmor::report
