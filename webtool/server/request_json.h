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

// A JSON parser of our own for request bodies, because an upload arrives as one body of up to
// hundreds of megabytes whose data URL is a single text: this parser reads a 200 MiB upload
// body in 0.12-0.2 s, where nlohmann's takes 1.8-2.2 s and RapidJSON's in-place parser
// 0.3-0.6 s. It accepts exactly what nlohmann accepts (fuzz/fuzz_request_json.cpp holds it to
// that) and yields the same document.

// Parses a request body (RFC 8259 JSON, strings in UTF-8, a leading byte order mark allowed).
// Nesting deeper than 128 levels is refused. Throws RequestJsonError naming the byte offset.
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
