#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace trelmor {

// Strict UTF-8: rejects stray continuation bytes, overlong forms, surrogates (U+D800..U+DFFF),
// code points above U+10FFFF and a sequence cut off by the end of the text. Returns the offset
// of the first byte of the first invalid sequence, or std::string_view::npos when all is valid.
size_t find_invalid_utf8(std::string_view text);

// A position at or a few bytes before `pos` that does not split a valid multi-byte sequence, so
// that a long text can be checked in pieces [a, b) [b, c) ... with the same result as in one go.
size_t utf8_piece_end(std::string_view text, size_t pos);

// Appends the UTF-8 form of the code point `cp`; a surrogate (no character on its own) or a
// value above U+10FFFF becomes U+FFFD.
void append_utf8(std::string& out, uint32_t cp);

}  // namespace trelmor
