#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace trelmor::web {

// The body of one request, received piece by piece. It is sized from the announced length up
// front. A large body gets a mapping of its own that asks for huge pages and grows without
// copying: faulting in a few hundred megabytes 4 KiB at a time, and copying them on each growth
// of a string, cost more than receiving them. Small bodies stay on the heap, where they cost no
// system calls.
class RequestBody {
 public:
  // The body never holds more than `limit` bytes.
  explicit RequestBody(size_t limit) : limit_(limit) {}
  ~RequestBody();
  RequestBody(const RequestBody&) = delete;
  RequestBody& operator=(const RequestBody&) = delete;

  // Room for `bytes` in all; nothing for more than the limit, as such a body is refused.
  // Throws std::bad_alloc when there is no memory.
  void reserve(size_t bytes);
  // Adds a piece; false, keeping nothing of it, when the body would pass the limit.
  bool append(const char* data, size_t size);
  // Room after the bytes held, at least `bytes` of it where the limit allows (growing as
  // append() grows), for a reader to fill and then commit().
  std::span<char> spare(size_t bytes);
  // Adds the first `bytes` of the room spare() gave, already written there.
  void commit(size_t bytes) { size_ += bytes; }

  std::span<char> bytes() { return {data_, size_}; }

 private:
  void grow_to(size_t bytes);

  std::vector<char> heap_;
  char* mapped_ = nullptr;
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  size_t limit_;
};

}  // namespace trelmor::web
