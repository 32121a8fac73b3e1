#include "common/text/utf8_blocks.h"

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TRELMOR_UTF8_AVX2 1
#endif

namespace trelmor {

#if defined(TRELMOR_UTF8_AVX2)

namespace {

// Each byte is judged with the one before it: three table lookups, by the high and the low
// half of the byte before and by the high half of this byte, give the faults each half allows;
// a fault is present when all three allow it. One bit per kind of fault:
constexpr uint8_t kTooShort = 1 << 0;   // a lead byte not followed by a continuation byte
constexpr uint8_t kTooLong = 1 << 1;    // a continuation byte after an ASCII byte
constexpr uint8_t kOverlong3 = 1 << 2;  // E0 80..9F
constexpr uint8_t kTooLarge = 1 << 3;   // F4 90..BF, F5..FF 90..BF
constexpr uint8_t kSurrogate = 1 << 4;  // ED A0..BF
constexpr uint8_t kOverlong2 = 1 << 5;  // C0 or C1 and a continuation byte
constexpr uint8_t kLarge1000 = 1 << 6;  // F5..FF 80..8F; shares its bit with:
constexpr uint8_t kOverlong4 = 1 << 6;  // F0 80..8F
constexpr uint8_t kTwoConts = 1 << 7;   // a continuation byte after a continuation byte
// Whether two continuation bytes in a row are right depends on the bytes two and three back,
// so that bit is not a fault by itself but is compared with what those bytes call for.
constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

// clang-format off
// By the high half of the byte before, 0 to F.
constexpr uint8_t kByOneBackHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,  // ASCII
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,                                      // continuation
    kTooShort | kOverlong2,                                                          // C
    kTooShort,                                                                       // D
    kTooShort | kOverlong3 | kSurrogate,                                             // E
    kTooShort | kTooLarge | kLarge1000 | kOverlong4};                                // F

// By the low half of the byte before, 0 to F.
constexpr uint8_t kByOneBackLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4,  // 0
    kCarry | kOverlong2,                            // 1
    kCarry,                                         // 2
    kCarry,                                         // 3
    kCarry | kTooLarge,                             // 4
    kCarry | kTooLarge | kLarge1000,                // 5
    kCarry | kTooLarge | kLarge1000,                // 6
    kCarry | kTooLarge | kLarge1000,                // 7
    kCarry | kTooLarge | kLarge1000,                // 8
    kCarry | kTooLarge | kLarge1000,                // 9
    kCarry | kTooLarge | kLarge1000,                // A
    kCarry | kTooLarge | kLarge1000,                // B
    kCarry | kTooLarge | kLarge1000,                // C
    kCarry | kTooLarge | kLarge1000 | kSurrogate,   // D
    kCarry | kTooLarge | kLarge1000,                // E
    kCarry | kTooLarge | kLarge1000};               // F

// By the high half of this byte: 0 to 7 ASCII, 8 to B continuation bytes, C to F lead bytes.
constexpr uint8_t kByThisHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kLarge1000 | kOverlong4,  // 8
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,                // 9
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                // A
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,                // B
    kTooShort, kTooShort, kTooShort, kTooShort};
// clang-format on

__attribute__((target("avx2"))) __m256i table_of(const uint8_t (&values)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values)));
}

// The block's bytes moved up by `back` places, the first ones from the end of the block before.
template <int Back>
__attribute__((target("avx2"))) __m256i bytes_back(__m256i block, __m256i before) {
  return _mm256_alignr_epi8(block, _mm256_permute2x128_si256(before, block, 0x21), 16 - Back);
}

__attribute__((target("avx2"))) size_t checked_blocks_avx2(const unsigned char* text, size_t size) {
  const __m256i one_back_high = table_of(kByOneBackHigh);
  const __m256i one_back_low = table_of(kByOneBackLow);
  const __m256i this_high = table_of(kByThisHigh);
  const __m256i low_half = _mm256_set1_epi8(0x0F);
  const __m256i high_bit = _mm256_set1_epi8(static_cast<char>(0x80));
  // Bytes that open a sequence still open at the end of a block: a lead byte in the last
  // place, a lead of three or four bytes in the one before, of four bytes in the third last.
  const __m256i open_limit =
      _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                       -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xEF),
                       static_cast<char>(0xDF), static_cast<char>(0xBF));
  __m256i before = _mm256_setzero_si256();
  size_t at = 0;
  for (; at + 32 <= size; at += 32) {
    const __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
    const bool ascii = _mm256_movemask_epi8(block) == 0;
    const __m256i open = _mm256_subs_epu8(before, open_limit);
    if (ascii && _mm256_testz_si256(open, open)) {
      before = block;
      continue;
    }
    const __m256i one_back = bytes_back<1>(block, before);
    const __m256i high_of_one_back = _mm256_and_si256(_mm256_srli_epi16(one_back, 4), low_half);
    const __m256i high_of_this = _mm256_and_si256(_mm256_srli_epi16(block, 4), low_half);
    const __m256i faults = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(one_back_high, high_of_one_back),
                         _mm256_shuffle_epi8(one_back_low, _mm256_and_si256(one_back, low_half))),
        _mm256_shuffle_epi8(this_high, high_of_this));
    // A continuation byte is due two places after a lead of three or four bytes and three
    // places after a lead of four: the high bit of these differences says so.
    const __m256i third_of_three = _mm256_subs_epu8(
        bytes_back<2>(block, before), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth_of_four = _mm256_subs_epu8(
        bytes_back<3>(block, before), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i due = _mm256_and_si256(_mm256_or_si256(third_of_three, fourth_of_four), high_bit);
    const __m256i wrong = _mm256_xor_si256(faults, due);
    if (!_mm256_testz_si256(wrong, wrong)) break;
    before = block;
  }
  return at;
}

}  // namespace

size_t utf8_checked_blocks(const unsigned char* text, size_t size) {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2 ? checked_blocks_avx2(text, size) : 0;
}

#else

size_t utf8_checked_blocks(const unsigned char*, size_t) { return 0; }

#endif

}  // namespace trelmor
