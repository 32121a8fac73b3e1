#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Requests and answers as plain data, so that what the server answers is decided apart from
// how its connections carry requests and answers.

namespace trelmor::web {

// Header fields in the order they came or go, names as spelled.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The value of the first field named `name` (in any letter case); empty when there is none.
std::string_view header_value(const HeaderFields& fields, std::string_view name);
bool has_header(const HeaderFields& fields, std::string_view name);
// How many fields are named `name` (in any letter case).
size_t field_count(const HeaderFields& fields, std::string_view name);

// One answer; the connection adds Content-Length and Connection.
struct Reply {
  int status = 200;
  HeaderFields headers;
  std::string body;
};

// {"error": message} as JSON.
Reply error_reply(int status, const std::string& message);

}  // namespace trelmor::web
