#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace trelmor {

namespace text_hash_detail {

inline uint64_t load64(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline uint64_t load32(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The 128-bit product of a and b, its two halves xor-ed: every bit of either factor reaches
// most bits of the result.
inline uint64_t fold_multiply(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// The hash's two secret words, drawn from the seed. A text's words meet a secret before each
// multiplication, so no text can make a factor zero (and the product independent of the
// rest) without knowing the seed.
// Two cache lines of its own: read for every text by every reading thread, it must share no
// line with anything written while they run.
struct alignas(128) SecretWords {
  uint64_t start;  // the running state's first value
  uint64_t word;   // xor-ed into the text's words
};
extern SecretWords secret_words;

}  // namespace text_hash_detail

// The seed of hash_text: drawn from the system's random source when the program starts, so a
// set of texts crafted to collide on one installation, or in one run, collides in no other.
// Nothing read or shown depends on it: dictionaries hand out codes in order of first
// appearance whatever the hash.
uint64_t text_hash_seed();
// For tests: changes the seed. No dictionary or stored hash may live across the change.
void set_text_hash_seed(uint64_t seed);

// A 64-bit hash of a text, well spread in all its bits. Reads the text in whole words only,
// the last word overlapping the one before rather than gathered byte by byte, and folds them
// together by multiplication: most texts of a table take two or three multiplications. Inline,
// as it is computed for every text cell read.
inline uint64_t hash_text(std::string_view text) {
  using text_hash_detail::fold_multiply;
  using text_hash_detail::load32;
  using text_hash_detail::load64;
  constexpr uint64_t k1 = 0xA0761D6478BD642FULL;
  constexpr uint64_t k2 = 0xE7037ED1A0B428DBULL;
  const uint64_t secret = text_hash_detail::secret_words.word;
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t a = 0;
  uint64_t b = 0;
  uint64_t h = text_hash_detail::secret_words.start ^ n;
  if (n <= 16) {
    if (n >= 8) {
      a = load64(p);
      b = load64(p + n - 8);
    } else if (n >= 4) {
      a = load32(p);
      b = load32(p + n - 4);
    } else if (n > 0) {
      const auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
      a = (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1);
    }
  } else {
    for (size_t i = 0; n - i > 16; i += 16)
      h = fold_multiply(load64(p + i) ^ secret, load64(p + i + 8) ^ h);
    a = load64(p + n - 16);
    b = load64(p + n - 8);
  }
  return fold_multiply(k1 ^ n, fold_multiply(a ^ secret, b ^ h) ^ k2);
}

// Whether two texts are equal. Most texts in a table are short: those are compared with two
// overlapping word loads instead of a library call. Inline, as it runs for most text cells
// read.
inline bool same_text(std::string_view stored, std::string_view text) {
  using text_hash_detail::load32;
  using text_hash_detail::load64;
  const size_t n = text.size();
  if (stored.size() != n) return false;
  const char* a = stored.data();
  const char* b = text.data();
  if (n >= 8 && n <= 16) {
    return ((load64(a) ^ load64(b)) | (load64(a + n - 8) ^ load64(b + n - 8))) == 0;
  }
  if (n > 16 && n <= 32) {
    return ((load64(a) ^ load64(b)) | (load64(a + 8) ^ load64(b + 8)) |
            (load64(a + n - 16) ^ load64(b + n - 16)) | (load64(a + n - 8) ^ load64(b + n - 8))) ==
           0;
  }
  if (n >= 4 && n < 8) {
    return ((load32(a) ^ load32(b)) | (load32(a + n - 4) ^ load32(b + n - 4))) == 0;
  }
  return n == 0 || std::memcmp(a, b, n) == 0;
}

}  // namespace trelmor
