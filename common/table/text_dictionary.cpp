#include "common/table/text_dictionary.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/memory/huge_pages.h"

namespace trelmor {

namespace {

constexpr uint64_t slot_of(uint64_t hash, uint32_t code) {
  return (hash << 32) | (uint64_t{code} + 1);
}
constexpr bool slot_empty(uint64_t slot) { return slot == 0; }
constexpr uint32_t slot_code(uint64_t slot) { return static_cast<uint32_t>(slot) - 1; }
constexpr bool slot_tag_matches(uint64_t slot, uint64_t hash) {
  return (slot >> 32) == (hash & 0xFFFFFFFFULL);
}

// Room for `count` elements at least, growing by doubling, on huge pages once large.
template <typename T>
void grow_to_hold(std::vector<T>& values, size_t count) {
  if (count <= values.capacity()) return;
  std::vector<T> grown;
  reserve_on_huge_pages(grown, std::max({count, values.capacity() * 2, size_t{64}}));
  grown.insert(grown.end(), values.begin(), values.end());
  values.swap(grown);
}

}  // namespace

bool operator==(const TextDictionary::Texts& a, const TextDictionary::Texts& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const TextDictionary::Texts& a, const std::vector<std::string>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

uint32_t TextDictionary::find(std::string_view text) const {
  if (slots_.empty()) return kNotFound;
  const uint64_t h = hash(text);
  const size_t mask = slots_.size() - 1;
  for (size_t i = h & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot_empty(slot)) return kNotFound;
    if (slot_tag_matches(slot, h) && same_text(at(slot_code(slot)), text)) return slot_code(slot);
  }
}

// Filled to three quarters at most: with each slot's hash tag, a probe past the first slot
// rarely leaves its cache line, and a column of ten million distinct texts keeps a table of
// 16M slots (128 MiB) rather than 32M.
void TextDictionary::make_room(size_t more) {
  size_t capacity = slots_.empty() ? 64 : slots_.size();
  while ((size() + more) * 4 > capacity * 3) capacity *= 2;
  if (capacity > slots_.size()) rehash(capacity);
}

// Appends a text to the bytes, which it may itself lie in: a grown block is filled while the
// old one still holds the text.
void TextDictionary::append_text(std::string_view text) {
  if (starts_.empty()) starts_.push_back(0);
  if (starts_.size() == starts_.capacity()) grow_to_hold(starts_, starts_.size() + 1);
  const size_t old_size = bytes_.size();
  if (old_size + text.size() > bytes_.capacity()) {
    std::vector<char> grown;
    reserve_on_huge_pages(grown,
                          std::max({old_size + text.size(), bytes_.capacity() * 2, size_t{256}}));
    grown.insert(grown.end(), bytes_.begin(), bytes_.end());
    grown.insert(grown.end(), text.begin(), text.end());
    bytes_.swap(grown);
  } else {
    bytes_.resize(old_size + text.size());
    if (!text.empty()) std::memcpy(bytes_.data() + old_size, text.data(), text.size());
  }
  starts_.push_back(bytes_.size());
}

uint32_t TextDictionary::insert(std::string_view text, uint64_t h) {
  const size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot_empty(slot)) break;
    if (slot_tag_matches(slot, h) && same_text(at(slot_code(slot)), text)) return slot_code(slot);
  }
  const auto code = static_cast<uint32_t>(size());
  append_text(text);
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
    // A slot whose tag matches leads to a stored text to compare: fetch where it lies too.
    for (size_t k = 0; k < n; ++k) {
      const uint64_t slot = slots_[hashes[k] & mask];
      if (!slot_empty(slot) && slot_tag_matches(slot, hashes[k]))
        __builtin_prefetch(&starts_[slot_code(slot)]);
    }
    for (size_t k = 0; k < n; ++k) codes[begin + k] = insert(texts[begin + k], hashes[k]);
  }
}

void TextDictionary::intern_all_of(const TextDictionary& other, std::span<uint32_t> codes) {
  const size_t count = other.size();
  if (codes.size() < count) throw std::invalid_argument("fewer codes than texts");
  if (count == 0) return;
  // Room for all at once: no slot moves while slots are fetched ahead.
  make_room(count);
  const size_t mask = slots_.size() - 1;
  // A slot's tag is the low 32 bits of its text's hash, which is all a table of at most 2^32
  // slots uses to place and to match it.
  if (slots_.size() > (size_t{1} << 32)) {
    for (uint32_t code = 0; code < count; ++code) codes[code] = intern(other.at(code));
    return;
  }
  std::vector<uint32_t> tags(count);
  for (const uint64_t slot : other.slots_)
    if (!slot_empty(slot)) tags[slot_code(slot)] = static_cast<uint32_t>(slot >> 32);
  constexpr size_t kBatch = 32;
  for (size_t begin = 0; begin < count; begin += kBatch) {
    const size_t end = std::min(begin + kBatch, count);
    for (size_t k = begin; k < end; ++k) __builtin_prefetch(&slots_[tags[k] & mask]);
    for (size_t k = begin; k < end; ++k)
      codes[k] = insert(other.at(static_cast<uint32_t>(k)), tags[k]);
  }
}

void TextDictionary::clear() {
  bytes_.clear();
  starts_.clear();
  if (!slots_.empty()) std::memset(&slots_[0], 0, slots_.size() * sizeof(uint64_t));
}

void TextDictionary::reserve(size_t count) {
  if (count <= size()) return;
  grow_to_hold(starts_, count + 1);
  // As many bytes as the texts so far suggest, with a little to spare.
  const size_t mean_length = size() > 0 ? bytes_.size() / size() + 1 : 16;
  if (count <= SIZE_MAX / mean_length) grow_to_hold(bytes_, count * mean_length);
  make_room(count - size());
}

void TextDictionary::rehash(size_t capacity) {
  ZeroedWords slots(capacity);
  const size_t mask = capacity - 1;
  // The stored low 32 bits of the hash place a slot as long as the table has at most 2^32
  // slots; beyond that the hash is computed again from the text.
  const bool tags_suffice = capacity <= (size_t{1} << 32);
  for (const uint64_t slot : slots_) {
    if (slot_empty(slot)) continue;
    const uint64_t h = tags_suffice ? slot >> 32 : hash(at(slot_code(slot)));
    size_t i = h & mask;
    while (!slot_empty(slots[i])) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_ = std::move(slots);
}

}  // namespace trelmor
