/*
 * Carries sheet cells as a stream of tagged records: the encoder appends them to a buffer, and the
 * decoder takes the stream in pieces of any size and passes finished cells to its builder. An
 * unfinished record waits in pending_ for the next piece. A sheet end or a failure must be the
 * last record. Numbers travel in the machine's own byte order, so both ends must share it.
 */
#include "common/io/detail/xls_cell_stream.h"

#include <cstring>

#include "common/io/detail/excel_dates.h"

namespace trelmor {

namespace {

// Copied with memcpy because a record may start at any byte, aligned or not. The caller makes sure
// that enough bytes are there.
template <typename T>
T load(const std::string& bytes, size_t pos) {
  T value;
  std::memcpy(&value, bytes.data() + pos, sizeof value);
  return value;
}

template <typename T>
void store(std::string& bytes, T value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  bytes.append(raw, sizeof value);
}

}  // namespace

void XlsCellEncoder::put_u32(uint32_t value) { store(bytes_, value); }

void XlsCellEncoder::whole(uint32_t column, int64_t value) {
  bytes_.push_back(xls_stream::kWhole);
  put_u32(column);
  store(bytes_, value);
}

void XlsCellEncoder::fraction(uint32_t column, double value) {
  bytes_.push_back(xls_stream::kFraction);
  put_u32(column);
  store(bytes_, value);
}

void XlsCellEncoder::text(uint32_t column, std::string_view text) {
  // Cut to the limit, since the decoder takes a larger size for a malformed stream.
  if (text.size() > xls_stream::kMaxTextBytes) text = text.substr(0, xls_stream::kMaxTextBytes);
  bytes_.push_back(xls_stream::kText);
  put_u32(column);
  put_u32(static_cast<uint32_t>(text.size()));
  bytes_.append(text);
}

void XlsCellEncoder::date(uint32_t column, std::string_view iso_text) {
  // Unlike a text, a date that is too long is sent with size 0, so the decoder never gets part of
  // one.
  if (iso_text.size() > xls_stream::kMaxTextBytes) iso_text = {};
  bytes_.push_back(xls_stream::kDate);
  put_u32(column);
  put_u32(static_cast<uint32_t>(iso_text.size()));
  bytes_.append(iso_text);
}

void XlsCellEncoder::row_end() { bytes_.push_back(xls_stream::kRowEnd); }

void XlsCellEncoder::sheet_end() { bytes_.push_back(xls_stream::kSheetEnd); }

void XlsCellEncoder::failure(std::string_view reason) {
  if (reason.size() > xls_stream::kMaxTextBytes)
    reason = reason.substr(0, xls_stream::kMaxTextBytes);
  bytes_.push_back(xls_stream::kFailure);
  put_u32(static_cast<uint32_t>(reason.size()));
  bytes_.append(reason);
}

// Once malformed, the decoder stays so and refuses further pieces. Cells decoded before that have
// already reached the builder.
bool XlsCellDecoder::feed(std::string_view piece) {
  if (malformed_) return false;
  pending_.append(piece);
  size_t pos = 0;
  while (pos < pending_.size() && !malformed_) {
    if (ended_ || failure_) {  // nothing may follow the last record
      malformed_ = true;
      break;
    }
    const size_t used = decode_one(pos);
    // Zero means that the record is unfinished or malformed; malformed_ tells which.
    if (used == 0) break;
    pos += used;
  }
  // Erased once per piece, after the loop, so decoding many records does not shift the rest each
  // time.
  pending_.erase(0, pos);
  return !malformed_;
}

size_t XlsCellDecoder::decode_one(size_t pos) {
  const size_t available = pending_.size() - pos;
  const char tag = pending_[pos];
  constexpr size_t kCell = 1 + sizeof(uint32_t);
  switch (tag) {
    case xls_stream::kRowEnd: builder_.end_row(); return 1;
    case xls_stream::kSheetEnd: ended_ = true; return 1;
    case xls_stream::kWhole:
    case xls_stream::kFraction: {
      // Tag, column and value take 1 + 4 + 8 = 13 bytes; with 12 there, nothing is consumed and
      // the record is tried again later.
      if (available < kCell + 8) return 0;
      const auto column = load<uint32_t>(pending_, pos + 1);
      if (column > xls_stream::kMaxColumn) {
        malformed_ = true;
        return 0;
      }
      if (tag == xls_stream::kWhole)
        builder_.add_whole(column, load<int64_t>(pending_, pos + kCell));
      else
        builder_.add_fraction(column, load<double>(pending_, pos + kCell));
      return kCell + 8;
    }
    case xls_stream::kText:
    case xls_stream::kDate: {
      if (available < kCell + 4) return 0;
      const auto column = load<uint32_t>(pending_, pos + 1);
      const auto size = load<uint32_t>(pending_, pos + kCell);
      // The size is tested before its bytes are waited for, so a wrong one cannot make pending_
      // grow towards 4 GiB.
      if (column > xls_stream::kMaxColumn || size > xls_stream::kMaxTextBytes) {
        malformed_ = true;
        return 0;
      }
      if (available < kCell + 4 + size) return 0;
      // A view into pending_, good only until feed erases the decoded bytes.
      const std::string_view text(pending_.data() + pos + kCell + 4, size);
      if (tag == xls_stream::kText) {
        builder_.add_text(column, text);
      } else if (const auto moment = parse_iso_datetime(text)) {
        builder_.add_datetime(column, *moment);
      } else {
        // A date that does not parse is kept as text, so the cell is not lost.
        builder_.add_text(column, text);
      }
      return kCell + 4 + size;
    }
    case xls_stream::kFailure: {
      if (available < 1 + 4) return 0;
      const auto size = load<uint32_t>(pending_, pos + 1);
      if (size > xls_stream::kMaxTextBytes) {
        malformed_ = true;
        return 0;
      }
      if (available < 1 + 4 + size) return 0;
      failure_ = pending_.substr(pos + 5, size);
      // The tag and the size take 5 bytes, so a reason of 20 bytes makes a record of 25.
      return 5 + size;
    }
    default: malformed_ = true; return 0;
  }
}

}  // namespace trelmor
