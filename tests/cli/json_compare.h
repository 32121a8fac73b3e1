#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace trelmor::golden {

// Structural comparison of a produced JSON document with the expected one: the same object
// keys (order free), the same array lengths, strings, booleans and nulls exactly equal,
// numbers (whole or fractional alike) equal within a relative tolerance of 1e-9, or 1e-12
// absolute near 0. Returns the first difference as "<path>: <what>", the path written as
// $.tables[2].rows[0][1]; nothing when the documents match.
std::optional<std::string> first_json_difference(const nlohmann::json& expected,
                                                 const nlohmann::json& actual);

bool numbers_match(double expected, double actual);

}  // namespace trelmor::golden
