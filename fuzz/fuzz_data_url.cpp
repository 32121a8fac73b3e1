// The data-URL reader: a URL built from a header without commas and the base64 of some bytes
// gives those bytes back; fuzz text gives bytes only when it has exactly one comma and the
// rest is the strict base64 of them; the in-place reading agrees with the copying one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webtool/upload/base64.h"
#include "webtool/upload/data_url.h"

namespace {

void require(bool ok) {
  if (!ok) __builtin_trap();
}

std::optional<std::string> read_in_place(std::string_view url) {
  std::string copy(url);
  const std::optional<std::string_view> bytes = trelmor::web::data_url_bytes_in_place(copy);
  if (!bytes) return std::nullopt;
  require(bytes->data() >= copy.data() &&
          bytes->data() + bytes->size() <= copy.data() + copy.size());
  return std::string(*bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace trelmor::web;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Up to the first zero byte: the media type (commas dropped); after it: the bytes.
  const size_t split = std::min(input.find('\0'), input.size());
  std::string media_type;
  for (char c : input.substr(0, split))
    if (c != ',') media_type += c;
  const std::string bytes(input.substr(std::min(split + 1, input.size())));
  const std::string url = "data:" + media_type + ";base64," + encode_base64(bytes);
  require(data_url_bytes(url) == bytes);
  require(read_in_place(url) == bytes);

  const std::optional<std::string> read = data_url_bytes(input);
  require(read_in_place(input) == read);
  const size_t comma = input.find(',');
  if (read) {
    require(comma != std::string_view::npos &&
            input.find(',', comma + 1) == std::string_view::npos);
    require(encode_base64(*read) == input.substr(comma + 1));
  } else if (comma != std::string_view::npos &&
             input.find(',', comma + 1) == std::string_view::npos) {
    require(!decode_base64(input.substr(comma + 1)));
  }
  return 0;
}
