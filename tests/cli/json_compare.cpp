/*
 * Walks two JSON documents together, depth first, and stops at the first place where they differ.
 * The walk begins at "$", and each level adds its key or index to the path before descending, so
 * the message built at the deepest point already carries the full path. Numbers are compared with
 * a tolerance and other plain values exactly.
 */
#include "tests/cli/json_compare.h"

#include <algorithm>
#include <cmath>

namespace trelmor::golden {

namespace {

using nlohmann::json;

// Scaled by the larger magnitude: around 1e6 a gap of up to 0.001 passes.
constexpr double kRelativeTolerance = 1e-9;
constexpr double kAbsoluteTolerance = 1e-12;

// Number covers signed, unsigned and floating values, so 1 and 1.0 are of one kind.
enum class Kind { Null, Boolean, Number, String, Array, Object, Other };

Kind kind_of(const json& value) {
  if (value.is_null()) return Kind::Null;
  if (value.is_boolean()) return Kind::Boolean;
  if (value.is_number()) return Kind::Number;
  if (value.is_string()) return Kind::String;
  if (value.is_array()) return Kind::Array;
  if (value.is_object()) return Kind::Object;
  return Kind::Other;
}

// Invalid UTF-8 is replaced instead of making dump throw, so a mismatch can be reported for any
// string. Long values are cut after 200 bytes.
std::string shown(const json& value) {
  std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
}

std::optional<std::string> difference_at(const json& expected, const json& actual,
                                         const std::string& path) {
  const auto mismatch = [&] {
    return path + ": expected " + shown(expected) + ", got " + shown(actual);
  };
  const Kind kind = kind_of(expected);
  // Once the kinds agree, the conversions and lookups below fit both values.
  if (kind != kind_of(actual)) return mismatch();
  switch (kind) {
    case Kind::Number:
      if (!numbers_match(expected.get<double>(), actual.get<double>())) return mismatch();
      return std::nullopt;
    case Kind::Array: {
      // Shared elements come first, so a changed element is named even when the lengths differ
      // too; the length is then added to its message.
      const size_t common = std::min(expected.size(), actual.size());
      for (size_t i = 0; i < common; ++i)
        if (auto d = difference_at(expected[i], actual[i], path + "[" + std::to_string(i) + "]")) {
          if (expected.size() != actual.size())
            *d += " (and " + path + " has " + std::to_string(actual.size()) +
                  " elements, expected " + std::to_string(expected.size()) + ")";
          return d;
        }
      if (expected.size() != actual.size())
        return path + ": expected " + std::to_string(expected.size()) + " elements, got " +
               std::to_string(actual.size());
      return std::nullopt;
    }
    case Kind::Object: {
      // Keys are checked in both directions before any value, so a missing or extra key is
      // reported ahead of a differing value, and actual.at(key) below cannot throw.
      for (const auto& [key, value] : expected.items())
        if (!actual.contains(key)) return path + ": key \"" + key + "\" is missing";
      for (const auto& [key, value] : actual.items())
        if (!expected.contains(key)) return path + ": unexpected key \"" + key + "\"";
      for (const auto& [key, value] : expected.items())
        if (auto d = difference_at(value, actual.at(key), path + "." + key)) return d;
      return std::nullopt;
    }
    default:
      if (expected != actual) return mismatch();
      return std::nullopt;
  }
}

}  // namespace

bool numbers_match(double expected, double actual) {
  // Also needed for equal infinities, whose difference is NaN and would fail both checks below.
  // NaN matches nothing, itself included.
  if (expected == actual) return true;
  const double gap = std::fabs(expected - actual);
  if (gap <= kAbsoluteTolerance) return true;
  return gap <= kRelativeTolerance * std::max(std::fabs(expected), std::fabs(actual));
}

std::optional<std::string> first_json_difference(const json& expected, const json& actual) {
  return difference_at(expected, actual, "$");
}

}  // namespace trelmor::golden
