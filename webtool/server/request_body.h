#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace trelmor::web {

// The body of one request, received piece by piece. Its room grows with the bytes that arrive,
// never with the length a client merely announces, so idle connections hold next to no memory.
// A large body gets a mapping of its own that asks for huge pages and grows without copying:
// faulting in a few hundred megabytes 4 KiB at a time, and copying them on each growth of a
// string, cost more than receiving them. Small bodies stay on the heap, where they cost no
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
  // Room for the next read from the network: kFirstRoom before any byte has come, then as much
  // as has come (at most a megabyte a read). Once a megabyte has come, the rest of the
  // `announced` length (0: unknown) is reserved in one go, so a large upload grows only once.
  std::span<char> next_room(size_t announced);
  static constexpr size_t kFirstRoom = size_t{16} << 10;

  // Adds the first `bytes` of the room spare() or next_room() gave, already written there.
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
