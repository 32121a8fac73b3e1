#pragma once

#include <string_view>

namespace trelmor::web {

// Checks that keep other web sites in the user's browser away from the loopback server.

// The Host header names this server: "127.0.0.1:{port}" or "localhost:{port}". Any other
// name is a rebound DNS name pointing a foreign site at the loopback address.
bool host_allowed(std::string_view host, int port);

// An Origin header, when the browser sends one, is the page's own origin: "http://{host}".
bool origin_allowed(std::string_view origin, std::string_view host);

// The media type is application/json (parameters such as a charset allowed). Other types
// would let a foreign page post without a preflight request.
bool is_json_content_type(std::string_view content_type);

// The body comes compressed: a Content-Encoding other than identity, or a transfer coding
// other than plain chunking. The page never compresses what it sends, and inflating a small
// body into a huge one is an attack.
bool is_compressed_body(std::string_view content_encoding, std::string_view transfer_encoding);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace trelmor::web
