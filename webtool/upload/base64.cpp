#include "webtool/upload/base64.h"

#include <array>
#include <cstdint>

namespace trelmor::web {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> make_decode_table() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<uint8_t, 256> kDecode = make_decode_table();

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

  std::string bytes(text.size() / 4 * 3 - padding, '\0');
  const size_t full_quads = (text.size() - padding) / 4;
  size_t out = 0;
  for (size_t q = 0; q < full_quads; ++q) {
    const char* quad = text.data() + q * 4;
    const uint8_t a = kDecode[static_cast<uint8_t>(quad[0])];
    const uint8_t b = kDecode[static_cast<uint8_t>(quad[1])];
    const uint8_t c = kDecode[static_cast<uint8_t>(quad[2])];
    const uint8_t d = kDecode[static_cast<uint8_t>(quad[3])];
    if (a == kInvalid || b == kInvalid || c == kInvalid || d == kInvalid)
      return std::nullopt;
    const uint32_t n = (uint32_t{a} << 18) | (uint32_t{b} << 12) | (uint32_t{c} << 6) | d;
    bytes[out++] = static_cast<char>(n >> 16);
    bytes[out++] = static_cast<char>((n >> 8) & 0xFF);
    bytes[out++] = static_cast<char>(n & 0xFF);
  }
  if (padding > 0) {
    const char* quad = text.data() + full_quads * 4;
    const uint8_t a = kDecode[static_cast<uint8_t>(quad[0])];
    const uint8_t b = kDecode[static_cast<uint8_t>(quad[1])];
    const uint8_t c = padding == 1 ? kDecode[static_cast<uint8_t>(quad[2])] : 0;
    if (a == kInvalid || b == kInvalid || c == kInvalid) return std::nullopt;
    // Bits left over by the padding must be zero: "QR==" is not a spelling of "A".
    if (padding == 2 ? (b & 0x0F) != 0 : (c & 0x03) != 0) return std::nullopt;
    bytes[out++] = static_cast<char>((a << 2) | (b >> 4));
    if (padding == 1) bytes[out++] = static_cast<char>(((b & 0x0F) << 4) | (c >> 2));
  }
  return bytes;
}

std::string encode_base64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) |
                       (static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i + 2]);
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += kAlphabet[(n >> 6) & 63];
    text += kAlphabet[n & 63];
  }
  const size_t rest = bytes.size() - i;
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
