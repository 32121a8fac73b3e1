/*
 * Answers a binding call in two stages. The header check can refuse a request before its body is
 * read; afterwards the body is parsed, its shape and input count are checked, the binding runs and
 * its answer is serialised. Bad input becomes a 400 where it is detected, while other exceptions
 * travel to the outer handler and become a 500.
 */
#include "webtool/server/binding_endpoint.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "webtool/server/request_guard.h"
#include "webtool/server/request_json.h"

namespace trelmor::web {

std::optional<Reply> refuse_binding_request(std::string_view name, const HeaderFields& headers) {
  if (has_header(headers, "Origin") &&
      !origin_allowed(header_value(headers, "Origin"), header_value(headers, "Host")))
    return error_reply(403, "foreign origin");
  if (!is_json_content_type(header_value(headers, "Content-Type")))
    return error_reply(415, "the body must be application/json");
  if (find_binding(name) == nullptr)
    return error_reply(400, "unknown binding: " + std::string(name));
  return std::nullopt;
}

namespace {

Reply run_binding(const Binding& binding, std::span<char> body, CurrentTable& table,
                  std::ostream& log) {
  RequestJsonInPlace request;
  try {
    // Parsing overwrites the body, so it cannot be read again afterwards. The text kept apart for
    // long_text_input reaches the binding through the context below.
    request = parse_request_json_in_place(body, binding.long_text_input);
  } catch (const RequestJsonError& e) {
    return error_reply(400, std::string("malformed JSON: ") + e.what());
  }
  Json& document = request.document;
  // The order matters: contains guards the lookup, since operator[] on a mutable object would
  // insert a missing key.
  if (!document.is_object() || !document.contains("inputs") || !document["inputs"].is_array())
    return error_reply(400, "the body must be an object with an \"inputs\" list");
  // Moves the array out of the document, which avoids copying its texts.
  const std::vector<Json> inputs = std::move(document["inputs"].get_ref<Json::array_t&>());
  // The binding functions index their inputs without checking bounds and depend on this test.
  if (inputs.size() != binding.input_count())
    return error_reply(400, std::string(binding.name) + " takes " +
                                std::to_string(binding.input_count()) + " inputs, not " +
                                std::to_string(inputs.size()));
  BindingAnswer answer;
  try {
    BindingContext context{table, log, request.kept_text};
    answer = binding.run(inputs, context);
  } catch (const BindingInputError& e) {
    return error_reply(400, e.what());
  }
  // An empty answer tells the page to leave its outputs alone, which differs from an empty output
  // list.
  const Json reply = answer ? Json{{"outputs", std::move(*answer)}} : Json{{"noUpdate", true}};
  // With the replace handler, invalid UTF-8 in a text becomes a replacement character; the default
  // handler would throw.
  return {200,
          {{"Content-Type", "application/json"}},
          reply.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

}  // namespace

Reply answer_binding_request(const Binding& binding, std::span<char> body, CurrentTable& table,
                             std::ostream& log) {
  try {
    return run_binding(binding, body, table, log);
  } catch (const std::exception& e) {
    return error_reply(500, std::string("internal error: ") + e.what());
  } catch (...) {
    return error_reply(500, "internal error");
  }
}

}  // namespace trelmor::web
