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

bool RequestBody::append(const char* data, size_t size) {
  if (size == 0) return true;  // nothing to copy, and maybe no memory yet
  if (size > limit_ - size_) return false;
  if (size_ + size > capacity_) grow_to(std::min(limit_, std::max(size_ + size, capacity_ * 2)));
  std::memcpy(data_ + size_, data, size);
  size_ += size;
  return true;
}

BodyReading receive_body(const httplib::Request& req, const httplib::ContentReader& reader,
                         RequestBody& body) {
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

bool discard_body(const httplib::Request& req, const httplib::ContentReader& reader,
                  httplib::Response& res) {
  if (req.is_multipart_form_data()) {
    size_t parts = 0;
    return reader(
        [&parts](const httplib::MultipartFormData&) {
          return parts++ != CPPHTTPLIB_MULTIPART_FORM_DATA_FILE_MAX_COUNT;
        },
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
