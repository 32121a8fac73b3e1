/*
 * Packs a sequence of sheet values into one byte string and later plays them into a sink as the
 * same calls in the same order. Each add_ method appends a fixed-size head through add(), and
 * texts append their bytes behind it. Records carry no separators, so replay() finds the next one
 * only by stepping over exactly what was written; a change to a record's layout must be made on
 * both sides. Replaying leaves the records in place.
 */
#include <bit>
#include <cstring>

#include "common/io/detail/sheet_values.h"

namespace trelmor {

namespace {

// A record is its kind, its column and an 8-byte payload; a text's bytes follow, the payload
// giving their count. A number's text follows its 4-byte count; the payload holds its row
// and style.
enum Kind : uint8_t { kRows, kWhole, kFraction, kBool, kText, kShared, kDate, kNumber, kEndRow };
// 13 bytes: kind at offset 0, column at 1, payload at 5. add() and replay() use these offsets
// directly.
constexpr size_t kHeadBytes = 1 + 4 + 8;

}  // namespace

void SheetValueBatch::add(uint8_t kind, uint32_t column, uint64_t payload) {
  char head[kHeadBytes];
  head[0] = static_cast<char>(kind);
  // memcpy because the fields lie unaligned in the record, here and when read back.
  std::memcpy(head + 1, &column, 4);
  std::memcpy(head + 5, &payload, 8);
  records_.append(head, kHeadBytes);
}

void SheetValueBatch::expect_rows(uint32_t last_row) { add(kRows, 0, last_row); }
void SheetValueBatch::add_whole(uint32_t column, int64_t value) {
  add(kWhole, column, static_cast<uint64_t>(value));
}
void SheetValueBatch::add_fraction(uint32_t column, double value) {
  // The bit pattern is kept, not a converted number, so 0.5 comes back exactly.
  add(kFraction, column, std::bit_cast<uint64_t>(value));
}
void SheetValueBatch::add_bool(uint32_t column, bool value) { add(kBool, column, value); }
void SheetValueBatch::add_text(uint32_t column, std::string_view text) {
  add(kText, column, text.size());
  records_.append(text);
}
void SheetValueBatch::add_shared_text(uint32_t column, uint32_t index) {
  // Only the index is stored; the sink has to find the text itself.
  add(kShared, column, index);
}
void SheetValueBatch::add_datetime(uint32_t column, DateTime value) {
  add(kDate, column, static_cast<uint64_t>(value.micros));
}
void SheetValueBatch::add_number_text(uint32_t column, uint32_t row, uint32_t style,
                                      std::string_view text) {
  // Row in the upper 32 bits, style in the lower: row 3, style 5 gives 12884901893, and replay()
  // gets 3 back by the shift and 5 by the narrowing cast.
  add(kNumber, column, uint64_t{row} << 32 | style);
  const auto size = static_cast<uint32_t>(text.size());
  records_.append(reinterpret_cast<const char*>(&size), 4);
  records_.append(text);
}
void SheetValueBatch::end_row() { add(kEndRow, 0, 0); }

void SheetValueBatch::replay(SheetValueSink& sink) const {
  const char* at = records_.data();
  const char* const end = at + records_.size();
  while (at < end) {
    const auto kind = static_cast<uint8_t>(at[0]);
    uint32_t column = 0;
    uint64_t payload = 0;
    std::memcpy(&column, at + 1, 4);
    std::memcpy(&payload, at + 5, 8);
    at += kHeadBytes;
    switch (kind) {
      case kRows: sink.expect_rows(static_cast<uint32_t>(payload)); break;
      case kWhole: sink.add_whole(column, static_cast<int64_t>(payload)); break;
      case kFraction: sink.add_fraction(column, std::bit_cast<double>(payload)); break;
      case kBool: sink.add_bool(column, payload != 0); break;
      case kText:
        // The view points into this batch's own bytes, so a sink that keeps the text beyond the
        // batch's life or next change must copy it.
        sink.add_text(column, std::string_view(at, payload));
        at += payload;
        break;
      case kShared: sink.add_shared_text(column, static_cast<uint32_t>(payload)); break;
      case kDate: sink.add_datetime(column, DateTime{static_cast<int64_t>(payload)}); break;
      case kNumber: {
        uint32_t size = 0;
        std::memcpy(&size, at, 4);
        at += 4;
        sink.add_number_text(column, static_cast<uint32_t>(payload >> 32),
                             static_cast<uint32_t>(payload), std::string_view(at, size));
        at += size;
        break;
      }
      // Of the kinds written, only kEndRow arrives here; a new kind without its own case would end
      // a row.
      default: sink.end_row(); break;
    }
  }
}

}  // namespace trelmor
