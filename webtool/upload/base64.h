#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trelmor::web {

// Strict standard base64 (RFC 4648 alphabet with "+" and "/"): the length is a multiple of 4,
// "=" appears only as one or two final padding characters, the bits that padding leaves over
// are zero, and nothing else (no blanks, no line breaks, no URL-safe letters) is accepted.
// Returns no value for any other text.
std::optional<std::string> decode_base64(std::string_view text);

std::string encode_base64(std::string_view bytes);

}  // namespace trelmor::web
