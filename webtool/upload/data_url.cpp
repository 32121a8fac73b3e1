#include "webtool/upload/data_url.h"

#include "webtool/upload/base64.h"

namespace trelmor::web {

std::optional<std::string> data_url_bytes(std::string_view contents) {
  const size_t comma = contents.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view payload = contents.substr(comma + 1);
  if (payload.find(',') != std::string_view::npos) return std::nullopt;
  return decode_base64(payload);
}

}  // namespace trelmor::web
