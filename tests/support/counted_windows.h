#pragma once

// A text handed to the CSV reader's internals in windows, as a file is, counting what the
// reader fetches: how far it looks is then a number a test can bound.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/io/detail/text_windows.h"

namespace trelmor::test_support {

// What the windows of one text fetched, over all threads.
struct Fetches {
  std::atomic<size_t> bytes{0};    // each byte counted as often as it was fetched
  std::atomic<size_t> largest{0};  // the largest window
};

// `size` bytes repeating `pattern`, from `start` on, in windows of `window_bytes` that double
// while the reader lets go of nothing, as a file's windows do. A window that would exceed
// `most_window` throws std::length_error: a reader that would hold the whole of an endless
// text fails the test rather than the machine.
class CountedWindows final : public TextWindows {
 public:
  CountedWindows(std::string_view pattern, size_t size, size_t start, size_t window_bytes,
                 Fetches& fetches, size_t most_window = size_t{64} << 20)
      : pattern_(pattern), size_(size), want_(window_bytes), most_(most_window), fetches_(fetches) {
    // A short pattern is repeated up front, so that windows fill in long pieces.
    if (pattern_.size() < 4096) {
      while (repeated_.size() < 4096) repeated_ += pattern;
      pattern_ = repeated_;
    }
    offset_ = std::min(start, size);
    fill();
  }

  void consume(size_t bytes) override {
    bytes = std::min(bytes, buffer_.size());
    if (bytes == 0 && !at_end_) want_ *= 2;
    buffer_.erase(0, bytes);
    offset_ += bytes;
    fill();
  }

 private:
  void fill() {
    const size_t target = std::min(want_, size_ - offset_);
    if (target > most_)
      throw std::length_error("a window of " + std::to_string(target) + " bytes was asked for");
    const size_t before = buffer_.size();
    while (buffer_.size() < target) {
      const size_t at = (offset_ + buffer_.size()) % pattern_.size();
      buffer_.append(pattern_.substr(at, std::min(pattern_.size() - at, target - buffer_.size())));
    }
    fetches_.bytes += buffer_.size() - before;
    size_t largest = fetches_.largest.load();
    while (buffer_.size() > largest &&
           !fetches_.largest.compare_exchange_weak(largest, buffer_.size())) {
    }
    window_ = buffer_;
    at_end_ = offset_ + buffer_.size() == size_;
  }

  std::string repeated_;
  std::string_view pattern_;
  size_t size_;
  size_t want_;
  size_t most_;
  Fetches& fetches_;
  std::string buffer_;
};

}  // namespace trelmor::test_support
