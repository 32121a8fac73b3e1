#include "webtool/upload/data_url.h"

#include "webtool/upload/base64.h"

namespace trelmor::web {

std::optional<std::string_view> data_url_bytes_in_place(std::span<char> contents) {
  const size_t comma = std::string_view(contents.data(), contents.size()).find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // A second comma needs no search of its own: it is not a base64 character, so the
  // payload then fails to decode.
  const std::span<char> payload = contents.subspan(comma + 1);
  const std::optional<size_t> size = decode_base64_in_place(payload);
  if (!size) return std::nullopt;
  return std::string_view(payload.data(), *size);
}

std::optional<std::string> data_url_bytes(std::string_view contents) {
  std::string copy(contents);
  const std::optional<std::string_view> bytes = data_url_bytes_in_place(copy);
  if (!bytes) return std::nullopt;
  return std::string(*bytes);
}

}  // namespace trelmor::web
