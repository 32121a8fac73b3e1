#include "common/io/detail/zip_fast_inflate.h"

#include <isa-l/igzip_lib.h>

#include <vector>

namespace trelmor {

namespace {

constexpr size_t kRawPiece = 128 * 1024;
constexpr const char* kDataError = "Zlib error: data error";
constexpr const char* kCrcError = "CRC error";

}  // namespace

struct FastInflater::State {
  uint32_t expected_crc;
  inflate_state inflate;
  std::vector<uint8_t> raw = std::vector<uint8_t>(kRawPiece);
  bool raw_ended = false;
  bool finished = false;
};

FastInflater::FastInflater(uint32_t expected_crc) : state_(std::make_unique<State>()) {
  state_->expected_crc = expected_crc;
  isal_inflate_init(&state_->inflate);
  state_->inflate.crc_flag = ISAL_GZIP_NO_HDR;  // the CRC-32 of the output, as zip keeps it
}

FastInflater::~FastInflater() = default;

size_t FastInflater::read(char* buffer, size_t capacity, const RawRead& read_raw,
                          const char*& fault) {
  State& s = *state_;
  inflate_state& z = s.inflate;
  fault = nullptr;
  size_t produced = 0;
  // Like libzip, the bytes before a CRC fault are given out first; the fault ends the read
  // that finds nothing more.
  while (produced < capacity && !s.finished) {
    if (z.avail_in == 0 && !s.raw_ended) {
      const size_t n = read_raw(reinterpret_cast<char*>(s.raw.data()), s.raw.size());
      if (n == 0) {
        s.raw_ended = true;
      } else {
        z.next_in = s.raw.data();
        z.avail_in = static_cast<uint32_t>(n);
      }
    }
    z.next_out = reinterpret_cast<uint8_t*>(buffer + produced);
    const size_t room = capacity - produced;
    z.avail_out = static_cast<uint32_t>(room > UINT32_MAX ? UINT32_MAX : room);
    if (isal_inflate(&z) < 0) {
      fault = kDataError;
      return 0;
    }
    const size_t made =
        static_cast<size_t>(reinterpret_cast<char*>(z.next_out) - buffer) - produced;
    produced += made;
    if (z.block_state == ISAL_BLOCK_FINISH) s.finished = true;
    // A stream cut short: what it gave is all there is.
    if (s.raw_ended && z.avail_in == 0 && made == 0) s.finished = true;
  }
  if (produced == 0 && s.finished && z.crc != s.expected_crc) fault = kCrcError;
  return produced;
}

}  // namespace trelmor
