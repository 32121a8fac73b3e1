/*
 * Shows a text as a window that moves forward over memory, over a file, or over the part of
 * another window source before a given end. The caller reads the window and consumes bytes from
 * its front, which moves the offset and sets the window anew. A file's window must be fetched
 * again after each consume, since its buffer is shifted or reallocated.
 */
#include "common/io/detail/text_windows.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "common/io/read_error.h"
#include "common/text/utf8.h"

namespace trelmor {

WholeTextWindows::WholeTextWindows(std::string_view text, size_t start) : text_(text) {
  offset_ = std::min(start, text.size());
  window_ = text_.substr(offset_);
  at_end_ = true;
}

void WholeTextWindows::consume(size_t bytes) {
  offset_ += std::min(bytes, window_.size());
  window_ = text_.substr(offset_);
}

TextPrefixWindows::TextPrefixWindows(TextWindows& text, size_t end) : text_(text), end_(end) {
  show();
}

void TextPrefixWindows::consume(size_t bytes) {
  text_.consume(bytes);
  show();
}

void TextPrefixWindows::show() {
  offset_ = text_.offset();
  const std::string_view window = text_.window();
  // With end_ at 100, the offset at 90 and 30 bytes in the window, room is 10: the window is cut
  // and counts as the last one, though the source goes on.
  const size_t room = end_ > offset_ ? end_ - offset_ : 0;
  cut_ = window.size() > room;
  window_ = cut_ ? window.substr(0, utf8_piece_end(window, room)) : window;
  at_end_ = cut_ || text_.at_end();
}

FileWindows::FileWindows(int fd, std::string name, size_t file_size, size_t start,
                         size_t window_bytes)
    : fd_(fd),
      name_(std::move(name)),
      file_size_(file_size),
      buffer_(std::max<size_t>(window_bytes, 1)) {
  offset_ = start;
  fill();
}

void FileWindows::consume(size_t bytes) {
  bytes = std::min(bytes, filled_);
  // Consuming nothing from a full window asks for a larger one.
  if (bytes == 0 && !at_end_ && filled_ == buffer_.size()) {
    // Room for the rest of the file and one byte more, to meet its end, if that is less than
    // twice as much.
    size_t grown = buffer_.size() * 2;
    // A 64 KiB buffer at the start of a 100 KiB file grows to 100 KiB and one byte, not 128 KiB.
    const size_t rest = file_size_ > offset_ ? file_size_ - offset_ : 0;
    if (rest >= buffer_.size()) grown = std::min(grown, rest + 1);
    buffer_.resize(grown);
  } else if (bytes > 0) {
    std::memmove(buffer_.data(), buffer_.data() + bytes, filled_ - bytes);
    filled_ -= bytes;
    offset_ += bytes;
  }
  fill();
}

void FileWindows::fill() {
  while (!at_end_ && filled_ < buffer_.size()) {
    const ssize_t got = ::pread(fd_, buffer_.data() + filled_, buffer_.size() - filled_,
                                static_cast<off_t>(offset_ + filled_));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ReadError(name_ + ": cannot read the file: " + std::generic_category().message(errno));
    }
    // A short read is no end; only a read of zero bytes is.
    if (got == 0) at_end_ = true;
    filled_ += static_cast<size_t>(got);
  }
  window_ = std::string_view(buffer_.data(), filled_);
}

}  // namespace trelmor
