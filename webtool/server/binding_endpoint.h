#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

#include "webtool/server/binding_table.h"
#include "webtool/server/http_message.h"
#include "webtool/upload/current_table.h"

namespace trelmor::web {

// POST /api/binding/{name}, in two steps: the header fields are judged before the body is
// read, then the body is parsed and the binding run.

// The refusal of a request that must not run whatever its body holds: 403 for a foreign
// Origin, 415 for a body that is not JSON, 400 for an unknown binding. No value: read the body.
std::optional<Reply> refuse_binding_request(std::string_view name, const HeaderFields& headers);

// Runs `binding` on the request body {"inputs": [...]}, which is parsed where it lies and
// overwritten. Malformed bodies and inputs get 400, anything else that fails 500.
Reply answer_binding_request(const Binding& binding, std::span<char> body, CurrentTable& table,
                             std::ostream& log);

}  // namespace trelmor::web
