#include "common/table/text_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelmor {
namespace {

// Interning one by one and in batches must hand out the same codes, across table growth,
// repeats inside a batch and texts that differ only past their first bytes.
TEST(TextDictionary, BatchInterningMatchesOneByOne) {
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) {
    texts.push_back("ORD-" + std::to_string(i % 3000));
    texts.push_back(i % 7 == 0 ? "" : "North");
    texts.push_back(std::string(40, 'x') + std::to_string(i % 50));
  }
  TextDictionary single;
  std::vector<uint32_t> expected;
  for (const auto& t : texts) expected.push_back(single.intern(t));

  TextDictionary batched;
  std::vector<uint32_t> codes(texts.size());
  for (size_t begin = 0; begin < texts.size(); begin += 1000) {
    std::vector<std::string_view> batch(
        texts.begin() + static_cast<std::ptrdiff_t>(begin),
        texts.begin() + static_cast<std::ptrdiff_t>(std::min(begin + 1000, texts.size())));
    batched.intern_all(batch, std::span<uint32_t>(codes).subspan(begin, batch.size()));
  }
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(batched.values(), single.values());
  for (uint32_t code = 0; code < single.size(); ++code)
    EXPECT_EQ(batched.find(single.at(code)), code);
  EXPECT_EQ(batched.find("ORD-3000"), TextDictionary::kNotFound);
}

// Merging dictionaries of consecutive parts, each in its code order, numbers the texts as
// interning every text one by one would: texts new and seen before, an empty text, parts
// grown past several table sizes and a whole that grows while it takes a part.
TEST(TextDictionary, InterningAnotherDictionaryMatchesOneByOne) {
  const std::vector<size_t> part_sizes = {0, 1, 70, 3000, 20000, 5};
  TextDictionary single;
  TextDictionary merged;
  int row = 0;
  for (const size_t part_size : part_sizes) {
    TextDictionary part;
    for (size_t i = 0; i < part_size; ++i, ++row) {
      const std::string text =
          row % 11 == 0 ? "" : "ORD-" + std::to_string(row % 4 == 0 ? row / 8 : row);
      part.intern(text);
      single.intern(text);
    }
    std::vector<uint32_t> codes(part.size());
    merged.intern_all_of(part, codes);
    for (uint32_t code = 0; code < part.size(); ++code)
      EXPECT_EQ(codes[code], single.find(part.at(code))) << part.at(code);
    EXPECT_EQ(merged.values(), single.values());
  }
  for (uint32_t code = 0; code < single.size(); ++code)
    EXPECT_EQ(merged.find(single.at(code)), code);
}

// Texts of every short length that differ in one byte only, anywhere, are told apart.
TEST(TextDictionary, TellsApartTextsDifferingInOneByte) {
  for (size_t length = 1; length <= 24; ++length) {
    TextDictionary d;
    const std::string base(length, 'a');
    ASSERT_EQ(d.intern(base), 0u);
    for (size_t at = 0; at < length; ++at) {
      std::string other = base;
      other[at] = 'b';
      EXPECT_EQ(d.find(other), TextDictionary::kNotFound) << length << " " << at;
      EXPECT_EQ(d.intern(other), at + 1) << length << " " << at;
    }
    EXPECT_EQ(d.intern(base), 0u);
  }
}

// A text may be interned from a view of the dictionary's own texts, also when that makes the
// texts move to a larger block.
TEST(TextDictionary, InternsViewsOfItsOwnTexts) {
  const std::string longest(3000, 'q');
  TextDictionary d;
  d.intern(longest + "!");
  for (uint32_t code = 0; code < 3000; ++code) ASSERT_EQ(d.intern(d.at(code).substr(1)), code + 1);
  for (uint32_t code = 0; code <= 3000; ++code) ASSERT_EQ(d.at(code), longest.substr(code) + "!");
  std::vector<std::string> expected;
  for (const std::string_view text : d.values()) expected.emplace_back(text);
  EXPECT_EQ(expected.size(), d.size());
  EXPECT_EQ(d.values(), expected);
  expected.back() = "?";
  EXPECT_FALSE(d.values() == expected);
}

TEST(TextDictionary, ReserveKeepsCodesAndLookups) {
  TextDictionary d;
  const uint32_t a = d.intern("a");
  d.reserve(100000);
  for (int i = 0; i < 1000; ++i) d.intern(std::to_string(i));
  EXPECT_EQ(d.intern("a"), a);
  EXPECT_EQ(d.find("999"), 1000u);
  EXPECT_EQ(d.size(), 1001u);
  EXPECT_EQ(d.at(1000), "999");
  const TextDictionary copy = d;
  EXPECT_EQ(copy.values(), d.values());
  EXPECT_EQ(copy.find("500"), 501u);
}

TEST(TextDictionary, ClearedDictionaryStartsOver) {
  TextDictionary d;
  for (int i = 0; i < 5000; ++i) d.intern("t" + std::to_string(i));
  d.clear();
  EXPECT_EQ(d.size(), 0u);
  EXPECT_EQ(d.find("t1"), TextDictionary::kNotFound);
  EXPECT_EQ(d.intern("t4999"), 0u);
  EXPECT_EQ(d.intern(""), 1u);
  EXPECT_EQ(d.intern("t4999"), 0u);
  EXPECT_EQ(d.values(), (std::vector<std::string>{"t4999", ""}));
}

}  // namespace
}  // namespace trelmor
