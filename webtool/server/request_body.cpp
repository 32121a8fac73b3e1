#include "webtool/server/request_body.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "common/memory/huge_pages.h"

namespace trelmor::web {

namespace {

constexpr size_t kLargestOnHeap = size_t{1} << 20;

}  // namespace

RequestBody::~RequestBody() {
  if (mapped_ != nullptr) unmap_pages(mapped_, capacity_);
}

void RequestBody::reserve(size_t bytes) {
  if (bytes <= limit_) grow_to(bytes);
}

void RequestBody::grow_to(size_t bytes) {
  if (bytes <= capacity_) return;
  if (mapped_ == nullptr && bytes <= kLargestOnHeap) {
    heap_.resize(bytes);
    data_ = heap_.data();
    capacity_ = bytes;
    return;
  }
  bytes = page_rounded(bytes);
  void* grown = mapped_ == nullptr ? map_pages(bytes) : remap_pages(mapped_, capacity_, bytes);
  if (mapped_ == nullptr) {
    if (size_ > 0) std::memcpy(grown, heap_.data(), size_);
    heap_ = std::vector<char>();
  }
  mapped_ = data_ = static_cast<char*>(grown);
  capacity_ = bytes;
}

std::span<char> RequestBody::next_room(size_t announced) {
  if (size_ >= kLargestOnHeap) reserve(announced);
  size_t wanted = std::min(std::clamp(size_, kFirstRoom, kLargestOnHeap), limit_ - size_);
  // Room past the announced end is never filled; growing a mapping for it may move it.
  if (announced > size_) wanted = std::min(wanted, announced - size_);
  // On the heap, every byte of room is committed at once; a mapping's untouched pages are not.
  if (capacity_ - size_ < wanted)
    grow_to(size_ < kLargestOnHeap ? size_ + wanted : std::max(size_ + wanted, capacity_ * 2));
  return {data_ + size_, std::min(capacity_, limit_) - size_};
}

std::span<char> RequestBody::spare(size_t bytes) {
  bytes = std::min(bytes, limit_ - size_);
  if (capacity_ - size_ < bytes) grow_to(std::min(limit_, std::max(size_ + bytes, capacity_ * 2)));
  return {data_ + size_, std::min(capacity_, limit_) - size_};
}

bool RequestBody::append(const char* data, size_t size) {
  if (size == 0) return true;  // nothing to copy, and maybe no memory yet
  if (size > limit_ - size_) return false;
  if (size_ + size > capacity_) grow_to(std::min(limit_, std::max(size_ + size, capacity_ * 2)));
  std::memcpy(data_ + size_, data, size);
  size_ += size;
  return true;
}

}  // namespace trelmor::web
