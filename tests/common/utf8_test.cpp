#include "common/text/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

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

// An independent reading of the rules, by code point: the offset of the first byte that does
// not start a well-formed character.
size_t first_invalid_by_code_points(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned lead = s[i];
    size_t length = 1;
    uint32_t code = lead;
    if (lead >= 0xF0 && lead <= 0xF7) {
      length = 4;
      code = lead & 0x07;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xC0 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0x80) {
      return i;
    }
    if (i + length > text.size()) return i;
    for (size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return i;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    const uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
    i += length;
  }
  return std::string_view::npos;
}

// Long texts, checked many bytes at a time where the processor allows, get the same answer as
// the reading by code points: every kind of fault, at every place around block boundaries.
TEST(Utf8, LongTextsAgreeWithAReadingByCodePoints) {
  // clang-format off
  const std::vector<std::string> characters = {
      "a", ",", "\xD0\x96", "\xD1\x8F", "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xE2\x82\xAC",
      "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80", "\xF0\x9F\x98\x80",
      "\xF4\x8F\xBF\xBF"};
  const std::vector<std::string> faults = {
      "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xC2!", "\xE0\x9F\xBF", "\xE2\x82",
      "\xE2\x82!", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF0\x90\x80",
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xD0\x96\x96",
      "\xF0\x9F\x98\x80\x80"};
  // clang-format on
  std::mt19937 random(20240611);
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = std::uniform_int_distribution<size_t>(0, 200)(random);
    const bool ascii_run = round % 3 == 0;
    while (text.size() < length) text += ascii_run && text.size() < 64 ? "x" : pick(characters);
    if (round % 4 != 3) {
      const size_t at = std::uniform_int_distribution<size_t>(0, text.size())(random);
      size_t place = at;  // the start of a character at or after `at`
      while (place < text.size() && (static_cast<unsigned char>(text[place]) & 0xC0) == 0x80)
        ++place;
      text.insert(place, pick(faults));
    }
    ASSERT_EQ(find_invalid_utf8(text), first_invalid_by_code_points(text)) << round;
  }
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
