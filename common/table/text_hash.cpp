#include "common/table/text_hash.h"

#include <sys/random.h>

#include <cerrno>
#include <chrono>
#include <random>

namespace trelmor {

namespace {

uint64_t seed_in_use = 0;

// splitmix64's step: spreads one seed into independent-looking words.
uint64_t next_word(uint64_t& state) {
  uint64_t x = (state += 0x9E3779B97F4A7C15ULL);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

uint64_t random_seed() {
  uint64_t seed = 0;
  for (;;) {
    const ssize_t got = ::getrandom(&seed, sizeof seed, 0);
    if (got == static_cast<ssize_t>(sizeof seed)) return seed;
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  // No getrandom (an old kernel or a filter): the library's source, with the clock beside it.
  std::random_device device;
  return (uint64_t{device()} << 32 | device()) ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

namespace text_hash_detail {
SecretWords secret_words{0x9E3779B97F4A7C15ULL, 0xA0761D6478BD642FULL};
}  // namespace text_hash_detail

uint64_t text_hash_seed() { return seed_in_use; }

void set_text_hash_seed(uint64_t seed) {
  seed_in_use = seed;
  uint64_t state = seed;
  text_hash_detail::secret_words.start = next_word(state);
  text_hash_detail::secret_words.word = next_word(state);
}

namespace {
// Seeded before any other static object of the program is made, as one may hash a text.
[[gnu::constructor(101)]] void seed_text_hash() { set_text_hash_seed(random_seed()); }
}  // namespace

}  // namespace trelmor
