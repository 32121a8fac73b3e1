#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace trelmor {

// A start tag as the quick scanner would take it unchanged: attribute values of plain bytes
// only (no references, controls, '<', ']' or multi-byte characters), so that each value is
// its own decoded text, and few attributes, none given twice.
struct PlainTag {
  static constexpr size_t kMaxAttributes = 8;
  struct Attribute {
    std::string_view name;  // full name, prefix included
    std::string_view value;
  };
  std::array<Attribute, kMaxAttributes> attributes;
  size_t count = 0;
  bool empty_element = false;  // closed by "/>"
};

// Reads the start tag of the element `name` at `at` in `bytes` ('<' and the name exactly,
// then white space, '>' or "/>"). Returns the position after the tag, or 0 when the bytes
// hold anything else, are cut short, or stray from the plain form.
size_t read_plain_start_tag(std::string_view bytes, size_t at, std::string_view name,
                            PlainTag& tag);

// The length of the text from `at` to the next '<' when that text is its own decoded form
// (no references, no carriage returns or other controls but line feeds and tabs, no ']',
// well-formed UTF-8); npos when it is not or when no '<' follows in `bytes`.
size_t plain_text_length(std::string_view bytes, size_t at);

}  // namespace trelmor
