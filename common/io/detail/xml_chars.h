#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace trelmor::xml_chars {

// Bytes that text and attribute values cannot simply copy: controls, '&', '<', ']' (for
// "]]>") and every byte of a multi-byte character.
constexpr std::array<bool, 256> special_bytes() {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  for (int c = 0x80; c < 0x100; ++c) table[c] = true;
  table['&'] = table['<'] = table[']'] = true;
  return table;
}
inline constexpr std::array<bool, 256> kSpecial = special_bytes();

inline bool is_special(char c) { return kSpecial[static_cast<unsigned char>(c)]; }

inline bool is_space(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Names are taken in their ASCII form; other names are left to expat.
constexpr std::array<bool, 256> name_bytes(bool start) {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  table['_'] = true;
  if (!start) {
    for (int c = '0'; c <= '9'; ++c) table[c] = true;
    table['.'] = table['-'] = table[':'] = true;
  }
  return table;
}
inline constexpr std::array<bool, 256> kNameStart = name_bytes(true);
inline constexpr std::array<bool, 256> kNameChar = name_bytes(false);

inline bool is_name_start(char c) { return kNameStart[static_cast<unsigned char>(c)]; }
inline bool is_name_char(char c) { return kNameChar[static_cast<unsigned char>(c)]; }

inline bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character at `at` that XML allows, or 0 (also when
// the text ends inside it: texts given here are complete).
inline size_t character_length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned c0 = byte(at), c1 = byte(at + 1), c2 = byte(at + 2), c3 = byte(at + 3);
  if (c0 >= 0xC2 && c0 <= 0xDF) return continuation(c1) ? 2 : 0;
  if (c0 >= 0xE0 && c0 <= 0xEF) {
    if (!continuation(c1) || !continuation(c2)) return 0;
    if (c0 == 0xE0 && c1 < 0xA0) return 0;                 // overlong
    if (c0 == 0xED && c1 > 0x9F) return 0;                 // surrogates
    if (c0 == 0xEF && c1 == 0xBF && c2 >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (c0 >= 0xF0 && c0 <= 0xF4) {
    if (!continuation(c1) || !continuation(c2) || !continuation(c3)) return 0;
    if (c0 == 0xF0 && c1 < 0x90) return 0;  // overlong
    if (c0 == 0xF4 && c1 > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace trelmor::xml_chars
