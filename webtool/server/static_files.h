#pragma once

#include <string_view>

#include "webtool/server/http_message.h"

namespace trelmor::web {

// The answer to GET `path`: the embedded page file of exactly that path, or 404. The request's
// header fields are where content negotiation and validation belong.
Reply serve_static_file(std::string_view path, const HeaderFields& request_headers);

}  // namespace trelmor::web
