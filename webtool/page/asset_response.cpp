/*
 * Decides status, headers and body for a page file without doing any I/O. The path picks the
 * asset, Accept-Encoding picks the plain or gzip variant, and that variant's entity tag is then
 * compared with If-None-Match. The variant must be settled before the tag, because each variant
 * has its own. The bodies are views of the embedded bytes or of a constant, so nothing is copied.
 */
#include "webtool/page/asset_response.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace trelmor::web {

namespace {

constexpr std::string_view kLongCache = "public, max-age=31536000, immutable";
constexpr std::string_view kRevalidate = "no-cache";
constexpr std::string_view kNotFoundBody = R"({"error":"not found"})";

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char above 127 may have,
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Calls visit(element) for each comma-separated element, trimmed, skipping empty ones.
template <typename Visit>
void for_each_element(std::string_view list, Visit visit) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    // Without a comma the position is npos and substr takes the whole rest. The list "gzip, ,br"
    // visits "gzip" and "br".
    const std::string_view element = trim(list.substr(0, comma));
    if (!element.empty()) visit(element);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

// The q-value of one Accept-Encoding element ("gzip;q=0.5"); 1 without one, 0 when unreadable.
double quality(std::string_view parameters) {
  double q = 1.0;
  while (!parameters.empty()) {
    const size_t semicolon = parameters.find(';');
    const std::string_view parameter = trim(parameters.substr(0, semicolon));
    // A bare "q=" fails the size test and is passed over like an unknown parameter, leaving q as
    // it was.
    if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        parameter[1] == '=') {
      const std::string_view number = parameter.substr(2);
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), q);
      // The number must be used up to its last character: "0.5x" stops early and counts as 0,
      // which refuses the coding.
      if (error != std::errc() || end != number.data() + number.size()) return 0.0;
    }
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return q;
}

std::string_view opaque_tag(std::string_view tag) {
  // Drops the weak marker, so W/"a" and "a" compare as equal.
  return tag.starts_with("W/") ? tag.substr(2) : tag;
}

// The entity tag of the gzip variant: the identity tag with "-gzip" inside its quotes.
std::string gzip_etag(std::string_view etag) {
  std::string tag(etag);
  // Inserting before the last character keeps the closing quote at the end: "abc" becomes
  // "abc-gzip", quotes included. The empty case avoids size() - 1 wrapping around.
  tag.insert(tag.empty() ? 0 : tag.size() - 1, "-gzip");
  return tag;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  // -1 means the coding was not mentioned, which differs from a mention with q=0.
  double gzip_q = -1.0;
  double any_q = -1.0;
  for_each_element(accept_encoding, [&](std::string_view element) {
    const size_t semicolon = element.find(';');
    const std::string_view coding = trim(element.substr(0, semicolon));
    const double q =
        semicolon == std::string_view::npos ? 1.0 : quality(element.substr(semicolon + 1));
    if (equals_ignoring_case(coding, "gzip") || equals_ignoring_case(coding, "x-gzip"))
      gzip_q = std::max(gzip_q, q);
    else if (coding == "*")
      any_q = std::max(any_q, q);
  });
  // An explicit gzip entry outranks the wildcard. For "gzip;q=0, *" gzip_q is 0 and any_q is 1,
  // and the answer is no; for "*" alone gzip_q stays -1 and any_q decides.
  return gzip_q >= 0.0 ? gzip_q > 0.0 : any_q > 0.0;
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
  bool match = false;
  for_each_element(if_none_match, [&](std::string_view tag) {
    if (tag == "*" || opaque_tag(tag) == opaque_tag(etag)) match = true;
  });
  return match;
}

AssetResponse asset_response(std::span<const EmbeddedAsset> assets, std::string_view path,
                             const AssetRequestHeaders& request) {
  const auto found = std::find_if(assets.begin(), assets.end(), [path](const EmbeddedAsset& asset) {
    return asset.path == path;
  });
  AssetResponse response;
  if (found == assets.end()) {
    response.status = 404;
    response.content_type = "application/json";
    response.body = kNotFoundBody;
    return response;
  }
  const EmbeddedAsset& asset = *found;
  const bool has_gzip = !asset.gzip_bytes.empty();
  const bool send_gzip = has_gzip && accepts_gzip(request.accept_encoding);
  const std::string etag = send_gzip ? gzip_etag(asset.etag) : std::string(asset.etag);

  response.content_type = asset.content_type;
  response.headers.emplace_back("Cache-Control", asset.long_cache ? kLongCache : kRevalidate);
  response.headers.emplace_back("ETag", etag);
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // Sent with the plain variant too, whenever a gzip one exists, so that shared caches keep the
  // two answers apart.
  if (has_gzip) response.headers.emplace_back("Vary", "Accept-Encoding");
  // Tested after the headers above are set, so a 304 carries the caching headers and the tag but
  // neither a body nor Content-Encoding.
  if (!request.if_none_match.empty() && etag_matches(request.if_none_match, etag)) {
    response.status = 304;
    return response;
  }
  if (send_gzip) response.headers.emplace_back("Content-Encoding", "gzip");
  response.body = send_gzip ? asset.gzip_bytes : asset.bytes;
  return response;
}

AssetResponse asset_response(std::string_view path, const AssetRequestHeaders& request) {
  return asset_response(embedded_assets(), path, request);
}

}  // namespace trelmor::web
