#pragma once

#include <cstddef>
#include <cstdint>

namespace trelmor {

// A fixed-size array of 64-bit words that starts out zero, for large lookup tables. A large
// one takes fresh memory straight from the system, aligned for huge pages and asked for them:
// that memory is zero already, so making the table costs neither a zeroing pass nor a page
// fault per 4 KiB. A small one comes from the heap, zeroed.
class ZeroedWords {
 public:
  ZeroedWords() = default;
  explicit ZeroedWords(size_t count);
  ZeroedWords(const ZeroedWords& other);
  ZeroedWords& operator=(const ZeroedWords& other);
  ZeroedWords(ZeroedWords&& other) noexcept;
  ZeroedWords& operator=(ZeroedWords&& other) noexcept;
  ~ZeroedWords();

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint64_t& operator[](size_t i) { return words_[i]; }
  const uint64_t& operator[](size_t i) const { return words_[i]; }
  const uint64_t* begin() const { return words_; }
  const uint64_t* end() const { return words_ + size_; }

 private:
  void free_words();

  uint64_t* words_ = nullptr;
  size_t size_ = 0;
  size_t mapped_bytes_ = 0;  // 0 when from the heap
};

}  // namespace trelmor
