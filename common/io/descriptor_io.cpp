/*
 * Loops over system calls on a descriptor, so that interruptions and partial progress stay hidden
 * from callers.
 */
#include "common/io/detail/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace trelmor {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool wait_readable_until(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Under one millisecond left truncates to 0 and counts as expired.
    if (left.count() <= 0) return false;
    pollfd request{fd, POLLIN, 0};
    // Capped at 60 s so a distant deadline fits poll's int; a timeout loops and measures again.
    const int ready =
        ::poll(&request, 1, static_cast<int>(std::min<int64_t>(left.count(), 60'000)));
    if (ready != 0 && !(ready < 0 && errno == EINTR)) return true;
  }
}

}  // namespace trelmor
