#pragma once

#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trelmor::web {

class RequestJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a request body (RFC 8259 JSON, strings in UTF-8). Long strings, such as an upload's
// data URL of hundreds of megabytes, are copied in bulk rather than character by character.
// Nesting deeper than 128 levels is refused. Throws RequestJsonError naming the byte offset.
nlohmann::ordered_json parse_request_json(std::string_view text);

}  // namespace trelmor::web
