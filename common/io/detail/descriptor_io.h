#pragma once

#include <chrono>
#include <string_view>

namespace trelmor {

// Writes every byte to `fd`, going on after interrupted and partial writes; false on a failed
// write (errno says why).
bool write_all(int fd, std::string_view bytes);

// Waits until `fd` has bytes, its end or an error to read; false when the deadline passed
// first. A failed wait counts as ready, so that the next read reports it.
bool wait_readable_until(int fd, std::chrono::steady_clock::time_point deadline);

}  // namespace trelmor
