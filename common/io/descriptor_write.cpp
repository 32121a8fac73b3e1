/*
 * Loops on the system call, dropping sent bytes from the view until none remain.
 */
#include "common/io/detail/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

namespace trelmor {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Zero progress ends the loop too, which could otherwise spin forever.
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace trelmor
