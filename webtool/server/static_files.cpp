#include "webtool/server/static_files.h"

#include <string>

#include "webtool/page/embedded_assets.h"

namespace trelmor::web {

Reply serve_static_file(std::string_view path, const HeaderFields& /*request_headers*/) {
  const EmbeddedAsset* asset = find_embedded_asset(path);
  if (asset == nullptr) return error_reply(404, "not found");
  return {
      200,
      {{"Content-Type", std::string(asset->content_type)},
       {"Cache-Control", asset->long_cache ? "public, max-age=31536000, immutable" : "no-cache"},
       {"X-Content-Type-Options", "nosniff"}},
      std::string(asset->bytes)};
}

}  // namespace trelmor::web
