/*
 * Checks that names quoted in error messages are cut to a fixed number of bytes without splitting
 * a UTF-8 character, first on the helper and then through a real column lookup.
 */
#include "common/text/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/table/table.h"

namespace trelmor {
namespace {

TEST(MessageText, LongNamesAreCutAtACharacter) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  const std::string ascii(kMostNameBytesInMessage, 'a');
  std::string cyrillic;  // "Ж" is two bytes: the cut at an odd byte steps back one
  while (cyrillic.size() < kMostNameBytesInMessage + 1) cyrillic += "\xD0\x96";
  // A name of exactly the limit stays whole; one byte more brings the cut and the ellipsis. The
  // leading "x" shifts each two-byte letter, so the limit falls inside one and that letter is
  // dropped whole.
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"Выручка", "\"Выручка\""},
      {ascii, "\"" + ascii + "\""},
      {ascii + "b", "\"" + ascii + "…\""},
      {"x" + cyrillic, "\"x" + cyrillic.substr(0, kMostNameBytesInMessage - 2) + "…\""},
      {std::string(size_t{1} << 20, 'q'), "\"" + std::string(kMostNameBytesInMessage, 'q') + "…\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 20));
    EXPECT_EQ(quoted_name(c.name), c.quoted);
  }
}

TEST(MessageText, AMissingColumnOfAHugeNameGivesAShortMessage) {
  const Table table;
  try {
    table.column(std::string(size_t{1} << 20, 'n'));
    // Reached only if the lookup does not throw; without it the test would pass silently.
    ADD_FAILURE() << "no error";
  } catch (const TableError& e) {
    EXPECT_EQ(std::string(e.what()),
              "no column named \"" + std::string(kMostNameBytesInMessage, 'n') + "…\"");
  }
}

}  // namespace
}  // namespace trelmor
