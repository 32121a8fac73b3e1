/*
 * Converts between base64 text and bytes, using the standard alphabet with required padding.
 * Decoding happens in the caller's buffer: full quads go through look-up tables in blocks, then a
 * padded last quad is handled apart with stricter checks. decode_base64() runs the same code on a
 * copy, and both decoders return nullopt for malformed text.
 */
#include "webtool/upload/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace trelmor::web {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Lies above the 24 data bits, so it survives the ORs without being mistaken for data.
constexpr uint32_t kInvalid = 0xFF000000;

// The 6 bits of a character already shifted to their place among the 24 bits of a quad, so
// a quad decodes with four look-ups and three ORs; any character outside the alphabet sets
// bits above the 24 and is caught once per block of quads instead of one test per character.
constexpr std::array<uint32_t, 256> make_decode_table(int shift) {
  std::array<uint32_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (uint32_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i << shift;
  return table;
}

constexpr std::array<uint32_t, 256> kFirst = make_decode_table(18);
constexpr std::array<uint32_t, 256> kSecond = make_decode_table(12);
constexpr std::array<uint32_t, 256> kThird = make_decode_table(6);
constexpr std::array<uint32_t, 256> kFourth = make_decode_table(0);

// The casts keep bytes from 0x80 up from becoming negative indexes where char is signed.
uint32_t quad_bits(const char* quad) {
  return kFirst[static_cast<uint8_t>(quad[0])] | kSecond[static_cast<uint8_t>(quad[1])] |
         kThird[static_cast<uint8_t>(quad[2])] | kFourth[static_cast<uint8_t>(quad[3])];
}

}  // namespace

// Returns the number of bytes now at the front of `text`. On failure the buffer may already be
// partly overwritten.
std::optional<size_t> decode_base64_in_place(std::span<char> text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  // A text that is not empty has at least 4 characters here, so size() - 2 is in range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  char* const data = text.data();
  const size_t full_quads = (text.size() - padding) / 4;
  constexpr size_t kBlock = 4096;
  size_t out = 0;
  for (size_t block = 0; block < full_quads; block += kBlock) {
    const size_t end = std::min(full_quads, block + kBlock);
    uint32_t seen = 0;
    for (size_t q = block; q < end; ++q) {
      // The quad is read whole before its bytes are written, and 3 bytes out for 4 in means that
      // writing never overtakes reading.
      const uint32_t n = quad_bits(data + q * 4);
      seen |= n;
      data[out] = static_cast<char>(n >> 16);
      data[out + 1] = static_cast<char>(n >> 8);
      data[out + 2] = static_cast<char>(n);
      out += 3;
    }
    // An '=' before the final quad is caught here too, as it is not in the alphabet: "QQ==QQ==" is
    // refused.
    if ((seen & kInvalid) != 0) return std::nullopt;
  }
  if (padding > 0) {
    const char* quad = data + full_quads * 4;
    const uint32_t a = kFirst[static_cast<uint8_t>(quad[0])];
    const uint32_t b = kSecond[static_cast<uint8_t>(quad[1])];
    const uint32_t c = padding == 1 ? kThird[static_cast<uint8_t>(quad[2])] : 0;
    const uint32_t n = a | b | c;
    if ((n & kInvalid) != 0) return std::nullopt;
    // Bits left over by the padding must be zero: "QR==" is not a spelling of "A".
    if ((n & (padding == 2 ? 0xFFFF : 0xFF)) != 0) return std::nullopt;
    // "QQ==" gives n = 0x410000, hence the single byte 0x41; with one '=' a second byte follows.
    data[out++] = static_cast<char>(n >> 16);
    if (padding == 1) data[out++] = static_cast<char>(n >> 8);
  }
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) {
  std::string bytes(text);
  const std::optional<size_t> size = decode_base64_in_place(bytes);
  if (!size) return std::nullopt;
  bytes.resize(*size);
  return bytes;
}

std::string encode_base64(std::string_view bytes) {
  std::string text;
  // Rounds up to whole quads: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) |
                       (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += kAlphabet[(n >> 6) & 63];
    text += kAlphabet[n & 63];
  }
  const size_t rest = bytes.size() - i;
  // One byte left over becomes two characters and "==", two become three and "=", with the missing
  // low bits zero as the decoder demands.
  if (rest > 0) {
    uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

}  // namespace trelmor::web
