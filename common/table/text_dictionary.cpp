#include "common/table/text_dictionary.h"

#include "common/table/memory_advice.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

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

namespace {

constexpr uint64_t slot_of(uint64_t hash, uint32_t code) {
  return (hash << 32) | (uint64_t{code} + 1);
}
constexpr bool slot_empty(uint64_t slot) { return slot == 0; }
constexpr uint32_t slot_code(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }
constexpr bool slot_tag_matches(uint64_t slot, uint64_t hash) {
  return (slot >> 32) == (hash & 0xFFFFFFFFULL);
}

// Most texts in a table are short: compare those with two overlapping word loads instead of
// a library call.
inline bool same_text(const std::string& stored, std::string_view text) {
  const size_t n = text.size();
  if (stored.size() != n) return false;
  const char* a = stored.data();
  const char* b = text.data();
  if (n >= 8 && n <= 16) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n > 16 && n <= 32) {
    uint64_t a0, a1, a2, a3, b0, b1, b2, b3;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + 8, 8);
    std::memcpy(&a2, a + n - 16, 8);
    std::memcpy(&a3, a + n - 8, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + 8, 8);
    std::memcpy(&b2, b + n - 16, 8);
    std::memcpy(&b3, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1) | (a2 ^ b2) | (a3 ^ b3)) == 0;
  }
  if (n >= 4 && n < 8) {
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  return n == 0 || std::memcmp(a, b, n) == 0;
}

}  // namespace

uint32_t TextDictionary::find(std::string_view text) const {
  if (slots_.empty()) return kNotFound;
  const uint64_t h = hash(text);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot_empty(slot)) return kNotFound;
    if (slot_tag_matches(slot, h) && same_text(values_[slot_code(slot)], text))
      return slot_code(slot);
  }
}

void TextDictionary::make_room(size_t more) {
  size_t capacity = slots_.empty() ? 64 : slots_.size();
  while ((values_.size() + more) * 2 > capacity) capacity *= 2;
  if (capacity > slots_.size()) rehash(capacity);
}

uint32_t TextDictionary::insert(std::string_view text, uint64_t h) {
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot_empty(slot)) break;
    if (slot_tag_matches(slot, h) && same_text(values_[slot_code(slot)], text))
      return slot_code(slot);
  }
  const auto code = static_cast<uint32_t>(values_.size());
  if (values_.size() == values_.capacity()) move_values(std::max<size_t>(64, values_.size() * 2));
  values_.emplace_back(text);
  slots_[i] = slot_of(h, code);
  return code;
}

uint32_t TextDictionary::intern(std::string_view text) {
  make_room(1);
  return insert(text, hash(text));
}

void TextDictionary::intern_all(std::span<const std::string_view> texts,
                                std::span<uint32_t> codes) {
  if (codes.size() < texts.size()) throw std::invalid_argument("fewer codes than texts");
  constexpr size_t kChunk = 32;
  uint64_t hashes[kChunk];
  for (size_t begin = 0; begin < texts.size(); begin += kChunk) {
    const size_t n = std::min(kChunk, texts.size() - begin);
    // Room first, so that no slot moves between its fetch and its use.
    make_room(n);
    const size_t mask = slots_.size() - 1;
    for (size_t k = 0; k < n; ++k) {
      hashes[k] = hash(texts[begin + k]);
      __builtin_prefetch(&slots_[hashes[k] & mask]);
    }
    // A slot whose tag matches leads to a stored text to compare: fetch those too.
    for (size_t k = 0; k < n; ++k) {
      const uint64_t slot = slots_[hashes[k] & mask];
      if (!slot_empty(slot) && slot_tag_matches(slot, hashes[k]))
        __builtin_prefetch(&values_[slot_code(slot)]);
    }
    for (size_t k = 0; k < n; ++k) codes[begin + k] = insert(texts[begin + k], hashes[k]);
  }
}

void TextDictionary::reserve(size_t count) {
  if (count > values_.capacity()) move_values(count);
}

// Grows the list of texts by hand so that a large new list can ask for huge pages before
// the texts are moved in: a million distinct texts take some 32 MB.
void TextDictionary::move_values(size_t capacity) {
  std::vector<std::string> moved;
  moved.reserve(capacity);
  advise_huge_pages(moved);
  std::move(values_.begin(), values_.end(), std::back_inserter(moved));
  values_.swap(moved);
}

void TextDictionary::rehash(size_t capacity) {
  ZeroedWords slots(capacity);
  const size_t mask = capacity - 1;
  // The stored low 32 bits of the hash place a slot as long as the table has at most 2^32
  // slots; beyond that the hash is computed again from the text.
  const bool tags_suffice = capacity <= (size_t{1} << 32);
  for (const uint64_t slot : slots_) {
    if (slot_empty(slot)) continue;
    const uint64_t h = tags_suffice ? slot >> 32 : hash(values_[slot_code(slot)]);
    size_t i = h & mask;
    while (!slot_empty(slots[i])) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

}  // namespace trelmor
