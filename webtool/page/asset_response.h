#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "webtool/page/embedded_assets.h"

namespace trelmor::web {

// The request headers that choose how a page file is sent.
struct AssetRequestHeaders {
  std::string_view accept_encoding;  // empty: the header is absent
  std::string_view if_none_match;
};

// What to send for a GET of a page file, as plain data for any HTTP layer.
struct AssetResponse {
  int status = 200;  // 200, 304 (the client's copy is current) or 404
  std::string_view content_type;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type and length
  std::string_view body;  // empty for 304; embedded bytes live as long as the program
};

// Chooses the response for the file at this request path among the embedded files: the
// build-time gzip variant when the client accepts gzip, 304 when If-None-Match names the
// chosen variant's entity tag, long caching for content-hashed names and revalidation for
// the rest. Nothing is compressed here.
AssetResponse asset_response(std::string_view path, const AssetRequestHeaders& request);
AssetResponse asset_response(std::span<const EmbeddedAsset> assets, std::string_view path,
                             const AssetRequestHeaders& request);

// Whether an Accept-Encoding value allows gzip (by name or by "*", with a q-value above 0).
bool accepts_gzip(std::string_view accept_encoding);
// Whether an If-None-Match value names this entity tag, by weak comparison, or is "*".
bool etag_matches(std::string_view if_none_match, std::string_view etag);

}  // namespace trelmor::web
