/*
 * Reads a start tag with a known name, and measures a run of text, without copying: attributes
 * come back as views into the input. Neither function keeps state, and input that is cut short or
 * would need decoding is refused, which leaves the caller to handle it another way.
 */
#include "common/io/detail/xml_plain_tag.h"

#include <cstring>

#include "common/io/detail/xml_chars.h"

namespace trelmor {

using namespace xml_chars;

namespace {

bool same_name(std::string_view a, std::string_view b) {
  // Mostly one-letter names: no call to compare those.
  return a.size() == b.size() && (a.size() == 1 ? a[0] == b[0] : a == b);
}

}  // namespace

// Returns the offset just past the tag, counted from the start of `bytes`, not from `at`: `<c
// r="A1">` at 10 gives 20. On 0 the tag may be half filled and must be ignored. `at` must not
// exceed the size, or the unsigned subtraction wraps.
size_t read_plain_start_tag(std::string_view bytes, size_t at, std::string_view name,
                            PlainTag& tag) {
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  if (bytes.size() - at < name.size() + 2 || begin[at] != '<' ||
      std::memcmp(begin + at + 1, name.data(), name.size()) != 0)
    return 0;
  const char* p = begin + at + 1 + name.size();
  tag.count = 0;
  tag.empty_element = false;
  for (;;) {
    const char* const gap = p;
    while (p < end && is_space(*p)) ++p;
    if (p == end) return 0;
    if (*p == '>') return static_cast<size_t>(p + 1 - begin);
    if (*p == '/') {
      if (p + 1 == end || p[1] != '>') return 0;
      tag.empty_element = true;
      return static_cast<size_t>(p + 2 - begin);
    }
    // Right after the element name, anything but white space would lengthen the name.
    if (p == gap || !is_name_start(*p) || tag.count == PlainTag::kMaxAttributes) return 0;
    const char* const name_at = p;
    while (p < end && is_name_char(*p)) ++p;
    if (p == end || p[-1] == ':') return 0;
    const std::string_view attribute(name_at, static_cast<size_t>(p - name_at));
    if (*p != '=') {
      while (p < end && is_space(*p)) ++p;
      if (p == end || *p != '=') return 0;
    }
    ++p;
    while (p < end && is_space(*p)) ++p;
    if (p == end) return 0;
    const char quote = *p;
    if (quote != '"' && quote != '\'') return 0;
    const char* const value_at = ++p;
    while (p < end && *p != quote) {
      // The value is handed out as it stands, so a byte that would need decoding or checking rules
      // the tag out.
      if (is_special(*p)) return 0;
      ++p;
    }
    if (p == end) return 0;
    for (size_t k = 0; k < tag.count; ++k)
      if (same_name(tag.attributes[k].name, attribute)) return 0;
    tag.attributes[tag.count++] = {attribute,
                                   std::string_view(value_at, static_cast<size_t>(p - value_at))};
    ++p;
  }
}

// Returns the length from `at` to the next `<`; "12</v>" gives 2, and 0 is a valid result for
// empty text. Refusal is npos.
size_t plain_text_length(std::string_view bytes, size_t at) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = begin + bytes.size();
  const unsigned char* p = begin + at;
  while (p < end) {
    const unsigned char c = *p;
    if (!kSpecial[c]) {
      ++p;
    } else if (c == '<') {
      return static_cast<size_t>(p - begin) - at;
    } else if (c >= 0xC2 && c <= 0xDF && p + 1 < end && continuation(p[1])) {
      p += 2;  // Cyrillic and most other letters outside ASCII
    } else if (c >= 0x80) {
      const size_t length = character_length(bytes, static_cast<size_t>(p - begin));
      if (length == 0) return std::string_view::npos;
      p += length;
    } else if (c == '\n' || c == '\t') {
      ++p;
    } else {
      return std::string_view::npos;
    }
  }
  // No `<` was found, so the text may go on beyond these bytes and its length is not known.
  return std::string_view::npos;
}

}  // namespace trelmor
