#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace trelmor {

// Inflates the raw deflate data of a zip member with ISA-L, several times quicker than zlib,
// and checks it against the CRC-32 that the archive gives for the member. Faults are named
// as libzip names them for the same member: a stream that is not deflate data is
// "Zlib error: data error", inflated bytes whose CRC-32 differs (a changed or cut stream)
// are "CRC error", reported once all the bytes have been given out.
class FastInflater {
 public:
  // `read_raw(buffer, capacity)` gives the next raw bytes of the member, 0 at their end.
  using RawRead = std::function<size_t(char* buffer, size_t capacity)>;

  explicit FastInflater(uint32_t expected_crc);
  ~FastInflater();
  FastInflater(const FastInflater&) = delete;
  FastInflater& operator=(const FastInflater&) = delete;

  // Up to `capacity` more inflated bytes into `buffer`; 0 at the end. On a fault returns 0
  // and sets `fault` to its name.
  size_t read(char* buffer, size_t capacity, const RawRead& read_raw, const char*& fault);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace trelmor
