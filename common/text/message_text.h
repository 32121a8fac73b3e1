#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trelmor {

// Names of columns, tables and values are shown in messages at most this long: a file's
// header may hold a name of megabytes, which no message should repeat.
constexpr size_t kMostNameBytesInMessage = 200;

// A name in double quotes for a message; a longer one than kMostNameBytesInMessage is cut
// before the character that would pass it and ends in "…".
std::string quoted_name(std::string_view name);

}  // namespace trelmor
