#include "common/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace trelmor {
namespace {

constexpr size_t kValid = std::string_view::npos;

TEST(Utf8, FindsTheFirstInvalidSequence) {
  struct Case {
    std::string text;
    size_t bad;
  };
  const std::vector<Case> cases = {
      {"", kValid},
      {"plain ASCII that is longer than sixteen bytes", kValid},
      {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF \xF0\x90\x80\x80 "
       "\xF4\x8F\xBF\xBF",
       kValid},
      {"0123456789abcdef\xC1\xBF", 16},  // overlong two-byte form
      {"ab\xE0\x9F\xBF", 2},             // overlong three-byte form
      {"ab\xED\xA0\x80", 2},             // surrogate
      {"ab\xF0\x8F\xBF\xBF", 2},         // overlong four-byte form
      {"ab\xF4\x90\x80\x80", 2},         // above U+10FFFF
      {"ab\xF8\x88\x80\x80\x80", 2},     // five-byte form
      {"\xD0\x96\x96", 2},               // continuation byte with no lead
      {"\xE2\x82"
       "A",
       0},                          // cut by a non-continuation byte
      {"\xD0\x96\xF0\x9F\x98", 2},  // cut by the end
      {std::string(40, 'x') + "\xFE" + std::string(40, 'x'), 40},
  };
  for (const auto& c : cases) EXPECT_EQ(find_invalid_utf8(c.text), c.bad) << c.text;
}

TEST(Utf8, PieceEndNeverSplitsACharacter) {
  const std::string text =
      "a\xF0\x9F\x98\x80"
      "b\xD0\x96";  // a, 4-byte, b, 2-byte
  const size_t expected[] = {0, 1, 1, 1, 1, 5, 6, 6, 8, 8};
  for (size_t pos = 0; pos < std::size(expected); ++pos)
    EXPECT_EQ(utf8_piece_end(text, pos), expected[pos]) << pos;
  // Checking in pieces cut there gives the answer of one check of the whole.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const size_t end = utf8_piece_end(text, cut);
    EXPECT_EQ(find_invalid_utf8(std::string_view(text).substr(0, end)), kValid) << cut;
    EXPECT_EQ(find_invalid_utf8(std::string_view(text).substr(end)), kValid) << cut;
  }
}

}  // namespace
}  // namespace trelmor
