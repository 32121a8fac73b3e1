#pragma once

#include <string_view>

namespace trelmor {

// Writes every byte to `fd`, going on after interrupted and partial writes; false on a failed
// write (errno says why).
bool write_all(int fd, std::string_view bytes);

}  // namespace trelmor
