#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace trelmor {

// A text for a reader that goes through it once from start to end, handed out in windows:
// each window begins at the first byte the reader has not let go of and holds as much of the
// rest as is at hand.
class TextWindows {
 public:
  virtual ~TextWindows() = default;

  std::string_view window() const { return window_; }
  // Offset in the whole text of the window's first byte.
  size_t offset() const { return offset_; }
  // Whether the window reaches the end of the text.
  bool at_end() const { return at_end_; }
  // Lets go of the window's first `bytes` bytes and fetches more; views into the window become
  // invalid. Letting go of nothing in a window that does not reach the end makes it larger.
  virtual void consume(size_t bytes) = 0;

 protected:
  std::string_view window_;
  size_t offset_ = 0;
  bool at_end_ = false;
};

// A text in memory from `start` on, in one window.
class WholeTextWindows final : public TextWindows {
 public:
  WholeTextWindows(std::string_view text, size_t start);
  void consume(size_t bytes) override;

 private:
  std::string_view text_;
};

// The start of another text, up to about `end` (an offset in the whole text): a window that
// would reach past `end` is cut there, before any character that would be split, and then
// counts as the end of the text. Consuming moves the other text on as well.
class TextPrefixWindows final : public TextWindows {
 public:
  TextPrefixWindows(TextWindows& text, size_t end);
  void consume(size_t bytes) override;
  // Whether the window was cut: the other text goes on after it.
  bool cut() const { return cut_; }

 private:
  void show();

  TextWindows& text_;
  size_t end_;
  bool cut_ = false;
};

// A file from byte `start` on, read `window_bytes` at a time into one buffer that is used
// again and again. The system copies each byte once into memory that is already in place,
// where a mapping of the file would cost a fault per page. A window grows no further than
// the file's expected size needs. Throws ReadError naming the file when it cannot be read.
class FileWindows final : public TextWindows {
 public:
  FileWindows(int fd, std::string name, size_t file_size, size_t start, size_t window_bytes);
  void consume(size_t bytes) override;

 private:
  void fill();

  int fd_;
  std::string name_;
  size_t file_size_;
  std::vector<char> buffer_;
  size_t filled_ = 0;
};

}  // namespace trelmor
