#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trelmor::web {

// The bytes of a base64 data URL ("data:{media type};base64,{payload}"). The text must split
// at commas into exactly two parts; the header is not looked at. No value when the text has
// no comma or more than one, or when the payload is not strict base64 (base64.h).
std::optional<std::string> data_url_bytes(std::string_view contents);

}  // namespace trelmor::web
