/*
 * Finds header fields by linear scan, ignoring ASCII case, and builds JSON error answers.
 */
#include "webtool/server/http_message.h"

#include <nlohmann/json.hpp>

#include "webtool/server/request_guard.h"

namespace trelmor::web {

namespace {

// The result points into `fields`, so changing that vector can leave it dangling.
const std::pair<std::string, std::string>* find_field(const HeaderFields& fields,
                                                      std::string_view name) {
  for (const auto& field : fields)
    if (equals_ignoring_ascii_case(field.first, name)) return &field;
  return nullptr;
}

}  // namespace

std::string_view header_value(const HeaderFields& fields, std::string_view name) {
  const auto* field = find_field(fields, name);
  // An empty value looks the same as an absent field here; has_header tells them apart.
  return field != nullptr ? std::string_view(field->second) : std::string_view();
}

bool has_header(const HeaderFields& fields, std::string_view name) {
  return find_field(fields, name) != nullptr;
}

size_t field_count(const HeaderFields& fields, std::string_view name) {
  size_t count = 0;
  for (const auto& field : fields)
    if (equals_ignoring_ascii_case(field.first, name)) ++count;
  return count;
}

Reply error_reply(int status, const std::string& message) {
  // dump() escapes quotes in `message` and throws if it is not valid UTF-8.
  return {
      status, {{"Content-Type", "application/json"}}, nlohmann::json{{"error", message}}.dump()};
}

}  // namespace trelmor::web
