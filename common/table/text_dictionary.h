#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trelmor {

// The distinct texts of a text column, each stored once and named by a code.
// Codes are handed out in order of first interning; lookups are open-addressed
// on a hash of the text, so interning costs one hash and usually one compare.
class TextDictionary {
 public:
  static constexpr uint32_t kNotFound = UINT32_MAX;

  uint32_t intern(std::string_view text);
  uint32_t find(std::string_view text) const;

  std::string_view at(uint32_t code) const { return values_[code]; }
  const std::vector<std::string>& values() const { return values_; }
  size_t size() const { return values_.size(); }

  static uint64_t hash(std::string_view text);

 private:
  void grow();

  std::vector<std::string> values_;
  std::vector<uint64_t> hashes_;
  std::vector<uint32_t> slots_;  // code + 1, 0 = empty
};

}  // namespace trelmor
