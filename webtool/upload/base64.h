#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trelmor::web {

// Strict standard base64 (RFC 4648 alphabet with "+" and "/"): the length is a multiple of 4,
// "=" appears only as one or two final padding characters, the bits that padding leaves over
// are zero, and nothing else (no blanks, no line breaks, no URL-safe letters) is accepted.
// Returns no value for any other text.
std::optional<std::string> decode_base64(std::string_view text);

// The same decoding, written over the text itself from its start (each 4 characters become at
// most 3 bytes, so the bytes never overtake the characters still to be read). Returns how many
// bytes were written, or no value as above, in which case the text is left overwritten.
std::optional<size_t> decode_base64_in_place(std::span<char> text);

std::string encode_base64(std::string_view bytes);

}  // namespace trelmor::web
