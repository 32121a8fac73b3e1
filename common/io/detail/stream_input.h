#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace trelmor {

// Bounds on reading an input that is not a regular file (a pipe, a device): such an input
// has no size to check up front and may never end.
struct StreamInputLimits {
  uint64_t max_bytes = default_max_stream_bytes();
  // Wall-clock time for the whole input; zero waits as long as the input takes.
  std::chrono::milliseconds deadline{0};
  // Called once with the input's first `head_bytes` bytes (all of them when it ends sooner)
  // before more is read; it throws to refuse an input that is plainly not what was expected,
  // such as /dev/zero in place of a workbook.
  size_t head_bytes = 0;
  std::function<void(std::string_view head)> check_head;

  // 2 GiB, or a quarter of the machine's memory when that is less (but never below 256 MiB):
  // more than the largest table read through a pipe (ten million sales rows take 1.5 GB as
  // CSV), and an endless input is refused holding no more than that.
  static uint64_t max_stream_bytes_for_memory(uint64_t physical_memory);
  // The bound for this machine's memory.
  static uint64_t default_max_stream_bytes();
};

// Reads the input open at `fd` to its end. Throws ReadError naming `name`: "NAME: cannot read
// the file: ..." for a system error, an input that does not end within the limits, or not
// enough memory for it.
std::string read_stream_input(int fd, const std::string& name, const StreamInputLimits& limits);

// "60 s", "0.25 s": a duration as the messages give it.
std::string seconds_text(std::chrono::milliseconds duration);

}  // namespace trelmor
