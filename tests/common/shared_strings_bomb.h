#pragma once

// A workbook whose shared strings part inflates to about 5 bytes per empty "<si/>" item, up to
// hundreds of millions of them, built directly as deflate bits: no compressor runs over the
// gigabytes, so the file of a few megabytes is made in a moment.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trelmor::testing_support {

// Writes deflate's bit stream: fields least significant bit first, Huffman codes most
// significant bit first.
class DeflateBits {
 public:
  void field(uint32_t value, int bits) {
    for (int i = 0; i < bits; ++i) bit((value >> i) & 1);
  }
  void code(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bit((value >> i) & 1);
  }
  // A symbol of the fixed literal/length code.
  void fixed_symbol(uint32_t symbol) {
    if (symbol < 144)
      code(0x30 + symbol, 8);
    else if (symbol < 256)
      code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
      code(symbol - 256, 7);
    else
      code(0xC0 + symbol - 280, 8);
  }
  void literals(std::string_view text) {
    for (const char c : text) fixed_symbol(static_cast<unsigned char>(c));
  }
  // A copy of `length` (3 to 258) bytes from 5 bytes back: distance code 4, one extra bit 0.
  void copy_from_five_back(uint32_t length) {
    static constexpr uint32_t kBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    uint32_t index = 28;
    while (kBase[index] > length) --index;
    fixed_symbol(257 + index);
    field(length - kBase[index], kExtra[index]);
    code(4, 5);
    field(0, 1);
  }
  // An empty stored block: ends the current one and brings the stream to a byte boundary.
  void align_with_empty_stored_block() {
    field(0, 1);
    field(0, 2);
    while (used_ != 0) bit(0);
    bytes_ += std::string("\x00\x00\xFF\xFF", 4);
  }
  bool aligned() const { return used_ == 0; }
  // Appends whole bytes; only when aligned.
  void append_bytes(std::string_view bytes) { bytes_ += bytes; }
  std::string take() {
    while (used_ != 0) bit(0);
    return std::move(bytes_);
  }

 private:
  void bit(uint32_t b) {
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<char>(bytes_.back() | (b << used_));
    used_ = (used_ + 1) % 8;
  }

  std::string bytes_;
  int used_ = 0;
};

// The CRC-32 of `times` repeats of `text`, by doubling.
inline uLong repeated_crc(std::string_view text, uint64_t times) {
  uLong result = crc32(0, nullptr, 0);
  uLong power = crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size());
  uint64_t power_length = text.size();
  for (; times != 0; times >>= 1) {
    if (times & 1) result = crc32_combine(result, power, static_cast<z_off_t>(power_length));
    power = crc32_combine(power, power, static_cast<z_off_t>(power_length));
    power_length *= 2;
  }
  return result;
}

struct RawDeflated {
  std::string deflated;
  uint64_t inflated_size = 0;
  uLong crc = 0;
};

// `head`, then `items` empty "<si/>" items (at least 2), then `tail`, as one deflate stream.
inline RawDeflated empty_items_deflated(std::string_view head, uint64_t items,
                                        std::string_view tail) {
  constexpr std::string_view kItem = "<si/>";
  DeflateBits bits;
  bits.field(0, 1);  // not the last block
  bits.field(1, 2);  // fixed codes
  bits.literals(head);
  bits.literals(kItem);
  bits.fixed_symbol(256);
  bits.align_with_empty_stored_block();
  // The last block: one copy of 257 bytes and three of 258 make 64 bits with its header, and
  // every four copies of 258 after that make 56 bits: seven bytes written over and over.
  uint64_t left = (items - 1) * kItem.size();
  bits.field(1, 1);
  bits.field(1, 2);
  if (left >= 257 + 3 * 258 + 3) {
    bits.copy_from_five_back(257);
    for (int i = 0; i < 3; ++i) bits.copy_from_five_back(258);
    left -= 257 + 3 * 258;
    DeflateBits unit;
    for (int i = 0; i < 4; ++i) unit.copy_from_five_back(258);
    const std::string unit_bytes = unit.take();
    const uint64_t units = left > 2 * 1032 ? (left - 1032) / 1032 : 0;
    std::string repeated;
    repeated.reserve(units * unit_bytes.size());
    for (uint64_t i = 0; i < units; ++i) repeated += unit_bytes;
    bits.append_bytes(repeated);
    left -= units * 1032;
  }
  while (left > 258 + 3) {
    bits.copy_from_five_back(258);
    left -= 258;
  }
  if (left > 258) {
    bits.copy_from_five_back(static_cast<uint32_t>(left - 3));
    left = 3;
  }
  if (left > 0) bits.copy_from_five_back(static_cast<uint32_t>(left));
  bits.literals(tail);
  bits.fixed_symbol(256);
  RawDeflated out;
  out.deflated = bits.take();
  out.inflated_size = head.size() + items * kItem.size() + tail.size();
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(head.data()), head.size());
  crc = crc32_combine(crc, repeated_crc(kItem, items), static_cast<z_off_t>(items * kItem.size()));
  out.crc = crc32_combine(crc, crc32(0, reinterpret_cast<const Bytef*>(tail.data()), tail.size()),
                          static_cast<z_off_t>(tail.size()));
  return out;
}

// A zip archive written field by field, for members whose deflated bytes are made by hand.
class RawZip {
 public:
  void add_stored(const std::string& name, std::string_view content) {
    add(name, 0, std::string(content), content.size(),
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
  }
  void add_deflated(const std::string& name, RawDeflated member) {
    add(name, 8, std::move(member.deflated), member.inflated_size, member.crc);
  }
  std::string bytes() const {
    std::string out = local_;
    const size_t directory_at = out.size();
    out += directory_;
    le(out, 0x06054b50, 4);
    le(out, 0, 4);  // this disk, the directory's disk
    le(out, count_, 2);
    le(out, count_, 2);
    le(out, directory_.size(), 4);
    le(out, directory_at, 4);
    le(out, 0, 2);
    return out;
  }

 private:
  static void le(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  void add(const std::string& name, int method, std::string data, uint64_t size, uLong crc) {
    const size_t offset = local_.size();
    le(local_, 0x04034b50, 4);
    le(local_, 20, 2);      // version needed
    le(local_, 0, 2);       // flags
    le(local_, method, 2);  // method
    le(local_, 0, 4);       // time and date
    le(local_, crc, 4);
    le(local_, data.size(), 4);
    le(local_, size, 4);
    le(local_, name.size(), 2);
    le(local_, 0, 2);
    local_ += name;
    local_ += data;
    le(directory_, 0x02014b50, 4);
    le(directory_, 20, 2);  // made by
    le(directory_, 20, 2);  // needed
    le(directory_, 0, 2);
    le(directory_, method, 2);
    le(directory_, 0, 4);
    le(directory_, crc, 4);
    le(directory_, data.size(), 4);
    le(directory_, size, 4);
    le(directory_, name.size(), 2);
    le(directory_, 0, 2);  // extra
    le(directory_, 0, 2);  // comment
    le(directory_, 0, 2);  // disk
    le(directory_, 0, 2);  // internal attributes
    le(directory_, 0, 4);  // external attributes
    le(directory_, offset, 4);
    directory_ += name;
    ++count_;
  }

  std::string local_;
  std::string directory_;
  uint64_t count_ = 0;
};

}  // namespace trelmor::testing_support
