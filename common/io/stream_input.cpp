/*
 * Reads an input that may come in pieces and may never end into one string, within a byte limit
 * and, if one is set, a deadline. The read loop first waits for bytes, then checks the size,
 * appends the piece and, once enough has come, has the caller check the head. The default byte
 * limit is derived from the machine's memory.
 */
#include "common/io/detail/stream_input.h"
#include "common/io/detail/descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

#include "common/io/read_error.h"

namespace trelmor {

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

[[noreturn]] void fail(const std::string& name, const std::string& reason) {
  throw ReadError(name + ": cannot read the file: " + reason);
}

// "6144 MiB", or bytes below a mebibyte.
std::string size_text(uint64_t bytes) {
  if (bytes >= kMiB) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Room for `more` bytes, grown geometrically but never past the limit.
void make_room(std::string& bytes, size_t more, uint64_t max_bytes) {
  const size_t needed = bytes.size() + more;
  if (needed <= bytes.capacity()) return;
  // At least 64 KiB, then doubling up to the limit. With 64 KiB in use, 70 KiB needed and a limit
  // of 100 KiB, the doubled 128 KiB is held to 100 KiB.
  const uint64_t doubled = std::max<uint64_t>(uint64_t{2} * bytes.capacity(), 1 << 16);
  bytes.reserve(static_cast<size_t>(std::max<uint64_t>(needed, std::min(doubled, max_bytes))));
}

}  // namespace

// A quarter of the memory, kept between 256 MiB and 2 GiB: 4 GiB of memory gives 1 GiB, and 0
// gives 256 MiB.
uint64_t StreamInputLimits::max_stream_bytes_for_memory(uint64_t physical_memory) {
  constexpr uint64_t kCeiling = uint64_t{2} << 30;
  constexpr uint64_t kFloor = 256 * kMiB;
  return std::max(kFloor, std::min(kCeiling, physical_memory / 4));
}

uint64_t StreamInputLimits::default_max_stream_bytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return max_stream_bytes_for_memory(0);
  return max_stream_bytes_for_memory(static_cast<uint64_t>(pages) *
                                     static_cast<uint64_t>(page_size));
}

std::string seconds_text(std::chrono::milliseconds duration) {
  const int64_t ms = duration.count();
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  // Adding 1000 keeps the leading zeros: 1050 ms gives "1050", then "050", then "05", so "1.05 s".
  // The remainder is not zero here, so trimming stops at a digit.
  std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
  while (fraction.back() == '0') fraction.pop_back();
  return std::to_string(ms / 1000) + "." + fraction + " s";
}

std::string read_stream_input(int fd, const std::string& name, const StreamInputLimits& limits) {
  const bool timed = limits.deadline.count() > 0;
  const auto deadline = std::chrono::steady_clock::now() + limits.deadline;
  std::string bytes;
  try {
    char piece[1 << 16];
    bool head_checked = !limits.check_head;
    for (;;) {
      if (timed && !wait_readable_until(fd, deadline))
        fail(name, "the input did not end within " + seconds_text(limits.deadline));
      const ssize_t got = ::read(fd, piece, sizeof piece);
      if (got < 0) {
        if (errno == EINTR) continue;
        // With a deadline the wait happens at the top of the loop; without one, poll blocks here
        // instead of spinning.
        if (errno == EAGAIN) {  // a non-blocking descriptor: wait for bytes
          pollfd request{fd, POLLIN, 0};
          if (!timed) ::poll(&request, 1, -1);
          continue;
        }
        fail(name, std::generic_category().message(errno));
      }
      if (got == 0) {
        // The input ended before head_bytes came, so the check gets the shorter text, which may be
        // empty.
        if (!head_checked) limits.check_head(bytes);
        break;
      }
      const auto size = static_cast<size_t>(got);
      // Tested before appending: exactly max_bytes is accepted, one byte more is refused.
      if (bytes.size() + size > limits.max_bytes)
        fail(name, "the input did not end within its first " + size_text(limits.max_bytes));
      make_room(bytes, size, limits.max_bytes);
      bytes.append(piece, size);
      if (!head_checked && bytes.size() >= limits.head_bytes) {
        limits.check_head(std::string_view(bytes).substr(0, limits.head_bytes));
        head_checked = true;
      }
    }
  } catch (const std::bad_alloc&) {
    throw ReadError(name + ": there is not enough memory to read the file");
  }
  return bytes;
}

}  // namespace trelmor
