#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trelmor::web {

// The bytes of a base64 data URL ("data:{media type};base64,{payload}"). The text must split
// at commas into exactly two parts; the header is not looked at. No value when the text has
// no comma or more than one, or when the payload is not strict base64 (base64.h).
std::optional<std::string> data_url_bytes(std::string_view contents);

// The same, with the payload decoded where it lies: the bytes are a view into `contents`,
// which is overwritten (also when there is no value).
std::optional<std::string_view> data_url_bytes_in_place(std::span<char> contents);

}  // namespace trelmor::web
