/*
 * Backs a word array with either calloc or mapped pages and records which, so that release matches
 * allocation. Copies own separate memory, while moves hand over the pointer and leave the source
 * empty. The destructor and move assignment both release through free_words.
 */
#include "common/table/zeroed_words.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "common/memory/huge_pages.h"

namespace trelmor {

namespace {

// From this size on a table is worth whole huge pages of its own: one huge page costs less
// to fill than the faults of 256 small ones.
constexpr size_t kMappedFrom = size_t{1} << 20;

}  // namespace

ZeroedWords::ZeroedWords(size_t count) : size_(count) {
  if (count == 0) return;
  // Keeps the byte count from wrapping, with slack for rounding up to huge pages.
  if (count > SIZE_MAX / sizeof(uint64_t) - kHugePageBytes) throw std::bad_alloc();
  const size_t bytes = count * sizeof(uint64_t);
  // 131071 words are 1048568 bytes and stay on the heap; one more word is mapped.
  if (bytes < kMappedFrom) {
    words_ = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    if (words_ == nullptr) throw std::bad_alloc();
    return;
  }
  words_ = static_cast<uint64_t*>(map_huge_page_aligned(bytes));
  mapped_bytes_ = huge_page_rounded(bytes);
}

ZeroedWords::ZeroedWords(const ZeroedWords& other) : ZeroedWords(other.size_) {
  if (size_ > 0) std::memcpy(words_, other.words_, size_ * sizeof(uint64_t));
}

ZeroedWords& ZeroedWords::operator=(const ZeroedWords& other) {
  // The copy is complete before the old words are freed, so a failed allocation leaves this array
  // unchanged.
  if (this != &other) *this = ZeroedWords(other);
  return *this;
}

ZeroedWords::ZeroedWords(ZeroedWords&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_bytes_(std::exchange(other.mapped_bytes_, 0)) {}

ZeroedWords& ZeroedWords::operator=(ZeroedWords&& other) noexcept {
  if (this != &other) {
    free_words();
    words_ = std::exchange(other.words_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_bytes_ = std::exchange(other.mapped_bytes_, 0);
  }
  return *this;
}

ZeroedWords::~ZeroedWords() { free_words(); }

void ZeroedWords::free_words() {
  if (mapped_bytes_ > 0)
    unmap_pages(words_, mapped_bytes_);
  else
    std::free(words_);
  // Back to the empty state, where another call frees only a null pointer.
  words_ = nullptr;
  size_ = 0;
  mapped_bytes_ = 0;
}

}  // namespace trelmor
