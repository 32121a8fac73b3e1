#pragma once

#include <string_view>

#include "webtool/server/http_message.h"

namespace trelmor::web {

// The answer to GET `path`: the embedded page file of exactly that path (its build-time gzip
// variant when the client accepts it, 304 when the client's copy is current), or 404.
Reply serve_static_file(std::string_view path, const HeaderFields& request_headers);

}  // namespace trelmor::web
