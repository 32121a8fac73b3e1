#include "webtool/server/request_body.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace trelmor::web {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t page_rounded(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

RequestBody::~RequestBody() {
  if (data_ != nullptr) munmap(data_, capacity_);
}

void RequestBody::reserve(size_t bytes) {
  if (bytes <= limit_) grow_to(bytes);
}

void RequestBody::grow_to(size_t bytes) {
  bytes = page_rounded(bytes);
  if (bytes <= capacity_) return;
  void* grown = data_ == nullptr ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                 : mremap(data_, capacity_, bytes, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(grown);
  capacity_ = bytes;
  // Only a hint: without transparent huge pages the body simply gets ordinary pages.
  if (capacity_ >= kHugePage) madvise(data_, capacity_, MADV_HUGEPAGE);
}

bool RequestBody::append(const char* data, size_t size) {
  if (size == 0) return true;  // nothing to copy, and maybe no memory yet
  if (size > limit_ - size_) return false;
  if (size_ + size > capacity_) grow_to(std::min(limit_, std::max(size_ + size, capacity_ * 2)));
  std::memcpy(data_ + size_, data, size);
  size_ += size;
  return true;
}

BodyReading receive_body(const httplib::Request& req, const httplib::ContentReader& reader, RequestBody& body) {
  // A compressed or chunked body may grow past its announced length; append() then grows.
  body.reserve(req.get_header_value<uint64_t>("Content-Length"));
  bool too_large = false;
  const bool read = reader([&](const char* data, size_t size) {
    too_large = !body.append(data, size);
    return !too_large;
  });
  if (too_large) return BodyReading::TooLarge;
  return read ? BodyReading::Complete : BodyReading::Failed;
}

bool discard_body(const httplib::Request& req, const httplib::ContentReader& reader, httplib::Response& res) {
  if (req.is_multipart_form_data()) {
    size_t parts = 0;
    return reader([&parts](const httplib::MultipartFormData&) { return parts++ != CPPHTTPLIB_MULTIPART_FORM_DATA_FILE_MAX_COUNT; },
                  [](const char*, size_t) { return true; });
  }
  size_t size = 0;
  if (!reader([&size](const char*, size_t piece) {
        size += piece;
        return true;
      }))
    return false;
  if (req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded") &&
      size > CPPHTTPLIB_FORM_URL_ENCODED_PAYLOAD_MAX_LENGTH) {
    res.status = 413;
    return false;
  }
  return true;
}

}  // namespace trelmor::web
