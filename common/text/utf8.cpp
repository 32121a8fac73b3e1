#include "common/text/utf8.h"

#include <cstdint>
#include <cstring>

#include "common/text/utf8_blocks.h"

namespace trelmor {

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence starting with the non-ASCII byte s[0], or 0 when invalid.
// Bounds for the second byte follow the Unicode table of well-formed byte sequences.
size_t sequence_length(const unsigned char* s, size_t available) {
  const unsigned char lead = s[0];
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong below U+0800
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong below U+10000
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;  // continuation byte, overlong lead C0/C1, or F5..FF
  }
  if (available < length) return 0;
  if (s[1] < low || s[1] > high) return 0;
  for (size_t k = 2; k < length; ++k)
    if (!is_continuation(s[k])) return 0;
  return length;
}

// The first invalid sequence at or after `start`, which begins a character.
size_t find_invalid_from(const unsigned char* s, size_t n, size_t start) {
  constexpr uint64_t kHighBits = 0x8080808080808080ULL;
  size_t i = start;
  while (i < n) {
    // Sales files are mostly ASCII: skip 16 bytes at a time while no byte has its high bit.
    while (i + 16 <= n) {
      uint64_t a, b;
      std::memcpy(&a, s + i, 8);
      std::memcpy(&b, s + i + 8, 8);
      if ((a | b) & kHighBits) break;
      i += 16;
    }
    const size_t stop = (i + 16 <= n) ? i + 16 : n;
    while (i < stop) {
      if (s[i] < 0x80) {
        ++i;
        continue;
      }
      const size_t length = sequence_length(s + i, n - i);
      if (length == 0) return i;
      i += length;
    }
  }
  return std::string_view::npos;
}

}  // namespace

size_t find_invalid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  // The blocks checked hold only valid sequences, bar one that may still be open at their end.
  // Go on from its lead byte (or from the end when the last three bytes all continue a
  // sequence, which is then complete); on a fault in the next block, this finds its place.
  const size_t checked = utf8_checked_blocks(s, n);
  size_t start = checked;
  for (size_t back = 1; back <= 3 && back <= checked; ++back) {
    if (!is_continuation(s[checked - back])) {
      start = checked - back;
      break;
    }
  }
  return find_invalid_from(s, n, start);
}

size_t utf8_piece_end(std::string_view text, size_t pos) {
  if (pos >= text.size()) return text.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  // A valid sequence has at most three continuation bytes; step back over them to its lead.
  for (size_t back = 0; back < 4 && back <= pos; ++back)
    if (!is_continuation(s[pos - back])) return pos - back;
  return pos;  // four continuation bytes in a row: invalid whichever way it is cut
}

void append_utf8(std::string& out, uint32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace trelmor
