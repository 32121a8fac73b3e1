#include "common/table/zeroed_words.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace trelmor {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// From this size on a table is worth whole huge pages of its own: one huge page costs less
// to fill than the faults of 256 small ones.
constexpr size_t kMappedFrom = size_t{1} << 20;

}  // namespace

ZeroedWords::ZeroedWords(size_t count) : size_(count) {
  if (count == 0) return;
  if (count > SIZE_MAX / sizeof(uint64_t) - kHugePage) throw std::bad_alloc();
  const size_t bytes = count * sizeof(uint64_t);
  if (bytes < kMappedFrom) {
    words_ = static_cast<uint64_t*>(std::calloc(count, sizeof(uint64_t)));
    if (words_ == nullptr) throw std::bad_alloc();
    return;
  }
  // Map a huge page more than needed, then give back the parts before the first huge page
  // boundary and after the table.
  const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* const raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  const size_t tail = start + length + kHugePage - (aligned + length);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length), tail);
#if defined(MADV_HUGEPAGE)
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
#endif
  words_ = reinterpret_cast<uint64_t*>(aligned);
  mapped_bytes_ = length;
}

ZeroedWords::ZeroedWords(const ZeroedWords& other) : ZeroedWords(other.size_) {
  if (size_ > 0) std::memcpy(words_, other.words_, size_ * sizeof(uint64_t));
}

ZeroedWords& ZeroedWords::operator=(const ZeroedWords& other) {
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
    ::munmap(words_, mapped_bytes_);
  else
    std::free(words_);
  words_ = nullptr;
  size_ = 0;
  mapped_bytes_ = 0;
}

}  // namespace trelmor
