#include "common/table/text_dictionary.h"

#include <cstring>

namespace trelmor {

uint64_t TextDictionary::hash(std::string_view text) {
  // 64-bit multiply-mix over 8-byte words; good spread for short keys, cheap for long ones.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  uint64_t h = 0x243F6A8885A308D3ULL ^ (text.size() * kMul);
  const char* p = text.data();
  size_t n = text.size();
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  h *= kMul;
  return h ^ (h >> 32);
}

uint32_t TextDictionary::find(std::string_view text) const {
  if (slots_.empty()) return kNotFound;
  const uint64_t h = hash(text);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return kNotFound;
    const uint32_t code = slot - 1;
    if (hashes_[code] == h && values_[code] == text) return code;
  }
}

uint32_t TextDictionary::intern(std::string_view text) {
  if ((values_.size() + 1) * 2 > slots_.size()) grow();
  const uint64_t h = hash(text);
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) break;
    const uint32_t code = slot - 1;
    if (hashes_[code] == h && values_[code] == text) return code;
  }
  const auto code = static_cast<uint32_t>(values_.size());
  values_.emplace_back(text);
  hashes_.push_back(h);
  slots_[i] = code + 1;
  return code;
}

void TextDictionary::grow() {
  const size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
  slots_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (uint32_t code = 0; code < values_.size(); ++code) {
    size_t i = hashes_[code] & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = code + 1;
  }
}

}  // namespace trelmor
