/*
 * Translates the page's asset lookup into a server reply, passing on the two request headers that
 * decide the encoding and whether the client's copy is current.
 */
#include "webtool/server/static_files.h"

#include <string>

#include "webtool/page/asset_response.h"

namespace trelmor::web {

Reply serve_static_file(std::string_view path, const HeaderFields& request_headers) {
  const AssetResponse asset =
      asset_response(path, {header_value(request_headers, "Accept-Encoding"),
                            header_value(request_headers, "If-None-Match")});
  if (asset.status == 404) return error_reply(404, "not found");
  Reply reply{asset.status, {}, std::string(asset.body)};
  // A 304 carries no Content-Type, but still gets the asset's other headers.
  if (asset.status != 304)
    reply.headers.emplace_back("Content-Type", std::string(asset.content_type));
  reply.headers.insert(reply.headers.end(), asset.headers.begin(), asset.headers.end());
  return reply;
}

}  // namespace trelmor::web
