#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

namespace trelmor::web {

class RequestJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses a request body (RFC 8259 JSON, strings in UTF-8). Nesting deeper than 128 levels is
// refused. Throws RequestJsonError naming the byte offset.
nlohmann::ordered_json parse_request_json(std::string_view text);

// A binding request parsed where it lies.
struct RequestJsonInPlace {
  nlohmann::ordered_json document;
  // The text at the kept position of the "inputs" list, unescaped within the body. The
  // document holds null in its place.
  std::optional<std::span<char>> kept_text;
};

// The same parse, with the escapes of every text resolved within `body`, which is overwritten.
// When the document is an object whose "inputs" list holds a text at position `kept_input`,
// that text is not copied into the document but left in the body (RequestJsonInPlace): an
// upload's data URL of hundreds of megabytes is then only scanned once.
RequestJsonInPlace parse_request_json_in_place(std::span<char> body,
                                               std::optional<size_t> kept_input);

}  // namespace trelmor::web
