#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/zeroed_words.h"

namespace trelmor {

// The distinct texts of a text column, each stored once and named by a code.
// Codes are handed out in order of first interning; lookups are open-addressed
// on a hash of the text, so interning costs one hash and usually one compare.
// Each slot keeps part of its text's hash beside the code, so a probe reads the
// slot table alone until a likely match.
class TextDictionary {
 public:
  static constexpr uint32_t kNotFound = UINT32_MAX;

  uint32_t intern(std::string_view text);
  // Interns texts[k] into codes[k] for every k, as intern would one by one, but fetches the
  // slots of many texts at once: much quicker when the dictionary is too large for the cache.
  void intern_all(std::span<const std::string_view> texts, std::span<uint32_t> codes);
  uint32_t find(std::string_view text) const;

  // Makes room for `count` texts in all, so that the list of texts is not moved as it grows
  // to that size. The lookup table still grows with the texts actually interned.
  void reserve(size_t count);

  std::string_view at(uint32_t code) const { return values_[code]; }
  const std::vector<std::string>& values() const { return values_; }
  size_t size() const { return values_.size(); }

  static uint64_t hash(std::string_view text);

 private:
  void make_room(size_t more);
  void move_values(size_t capacity);
  void rehash(size_t capacity);
  uint32_t insert(std::string_view text, uint64_t hash);

  std::vector<std::string> values_;
  // High 32 bits: the low 32 bits of the text's hash; low 32 bits: code + 1, 0 = empty.
  // A large table gets huge pages: slots are read at random, and small pages would mean a
  // TLB miss for nearly every lookup.
  ZeroedWords slots_;
};

}  // namespace trelmor
