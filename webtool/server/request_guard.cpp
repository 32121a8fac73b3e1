/*
 * Answers yes or no about single request header values, without keeping any state. The host and
 * origin checks belong together: the origin is compared with the host passed in, so its answer
 * means something only for a host that host_allowed() accepts.
 */
#include "webtool/server/request_guard.h"

#include <string>

namespace trelmor::web {

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool host_allowed(std::string_view host, int port) {
  const size_t colon = host.rfind(':');
  // The port is compared as text, so a host without a port, or "localhost:08080" for port 8080, is
  // refused.
  if (colon == std::string_view::npos || host.substr(colon + 1) != std::to_string(port))
    return false;
  const std::string_view name = host.substr(0, colon);
  return name == "127.0.0.1" || equals_ignoring_ascii_case(name, "localhost");
}

bool origin_allowed(std::string_view origin, std::string_view host) {
  return origin.starts_with("http://") && equals_ignoring_ascii_case(origin.substr(7), host);
}

bool is_compressed_body(std::string_view content_encoding, std::string_view transfer_encoding) {
  const std::string_view coding = trim(content_encoding);
  const std::string_view transfer = trim(transfer_encoding);
  // An absent header, passed as empty text, counts as uncompressed. A list such as "gzip, chunked"
  // is not equal to "chunked" and so counts as compressed.
  return !(coding.empty() || equals_ignoring_ascii_case(coding, "identity")) ||
         !(transfer.empty() || equals_ignoring_ascii_case(transfer, "chunked"));
}

bool is_json_content_type(std::string_view content_type) {
  // Without a semicolon, find() gives npos and substr() takes the whole value.
  const size_t semicolon = content_type.find(';');
  return equals_ignoring_ascii_case(trim(content_type.substr(0, semicolon)), "application/json");
}

}  // namespace trelmor::web
