#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <httplib.h>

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

enum class BodyReading { Complete, Failed, TooLarge };

// Reads the body of `req` through the library's `reader`. Failed: the library found it
// malformed or cut off, and has set the response status.
BodyReading receive_body(const httplib::Request& req, const httplib::ContentReader& reader,
                         RequestBody& body);

// Reads the body of a request that is refused whatever it holds, keeping none of it, with the
// same outcome as the library's reading of a body for a plain handler: false when that reading
// fails (a malformed or cut-off body, more than the library's number of multipart parts, a form
// body longer than its form limit), with the response status set as the library sets it.
bool discard_body(const httplib::Request& req, const httplib::ContentReader& reader,
                  httplib::Response& res);

}  // namespace trelmor::web
