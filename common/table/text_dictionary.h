#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/text_hash.h"
#include "common/table/zeroed_words.h"

namespace trelmor {

// The distinct texts of a text column, each stored once and named by a code.
// Codes are handed out in order of first interning; lookups are open-addressed
// on a hash of the text, so interning costs one hash and usually one compare.
// Each slot keeps part of its text's hash beside the code, so a probe reads the
// slot table alone until a likely match. The texts lie one after another in one
// block of bytes, found by their start offsets: no allocation per text, and a
// million short texts take a fraction of the memory of as many strings.
class TextDictionary {
 public:
  static constexpr uint32_t kNotFound = UINT32_MAX;

  // The texts in code order, as a range of views. Views stay valid until the next text is
  // interned.
  class Texts {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::string_view;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = std::string_view;

      iterator() = default;
      iterator(const TextDictionary* dictionary, uint32_t code)
          : dictionary_(dictionary), code_(code) {}
      std::string_view operator*() const { return dictionary_->at(code_); }
      iterator& operator++() {
        ++code_;
        return *this;
      }
      iterator operator++(int) {
        iterator old = *this;
        ++code_;
        return old;
      }
      friend bool operator==(const iterator& a, const iterator& b) { return a.code_ == b.code_; }

     private:
      const TextDictionary* dictionary_ = nullptr;
      uint32_t code_ = 0;
    };
    using const_iterator = iterator;
    using value_type = std::string_view;

    explicit Texts(const TextDictionary& dictionary) : dictionary_(&dictionary) {}
    iterator begin() const { return {dictionary_, 0}; }
    iterator end() const { return {dictionary_, static_cast<uint32_t>(dictionary_->size())}; }
    size_t size() const { return dictionary_->size(); }
    bool empty() const { return size() == 0; }
    std::string_view operator[](size_t code) const {
      return dictionary_->at(static_cast<uint32_t>(code));
    }

    friend bool operator==(const Texts& a, const Texts& b);
    friend bool operator==(const Texts& a, const std::vector<std::string>& b);

   private:
    const TextDictionary* dictionary_;
  };

  uint32_t intern(std::string_view text);
  // Interns texts[k] into codes[k] for every k, as intern would one by one, but fetches the
  // slots of many texts at once: much quicker when the dictionary is too large for the cache.
  void intern_all(std::span<const std::string_view> texts, std::span<uint32_t> codes);
  // Interns every text of `other` in its code order into codes[code], as intern_all would,
  // taking each text's hash from `other`'s lookup table instead of hashing it again.
  void intern_all_of(const TextDictionary& other, std::span<uint32_t> codes);
  uint32_t find(std::string_view text) const;

  // Forgets every text but keeps the room taken, for a dictionary filled again.
  void clear();

  // Makes room for `count` texts in all, so that neither the texts nor the lookup table are
  // moved as the dictionary grows to that size.
  void reserve(size_t count);

  std::string_view at(uint32_t code) const {
    const uint64_t start = starts_[code];
    return {bytes_.data() + start, static_cast<size_t>(starts_[code + 1] - start)};
  }
  Texts values() const { return Texts(*this); }
  size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }

  static uint64_t hash(std::string_view text) { return hash_text(text); }

 private:
  void make_room(size_t more);
  void rehash(size_t capacity);
  uint32_t insert(std::string_view text, uint64_t hash);
  void append_text(std::string_view text);

  // The texts one after another; text `code` spans [starts_[code], starts_[code + 1]).
  // Empty while the dictionary is; otherwise starts_ has one entry more than there are texts.
  std::vector<char> bytes_;
  std::vector<uint64_t> starts_;
  // High 32 bits: the low 32 bits of the text's hash; low 32 bits: code + 1, 0 = empty.
  // A large table gets huge pages: slots are read at random, and small pages would mean a
  // TLB miss for nearly every lookup.
  ZeroedWords slots_;
};

}  // namespace trelmor
