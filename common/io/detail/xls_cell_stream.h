#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/io/detail/sheet_table_builder.h"

namespace trelmor {

// The cells of an XLS worksheet as a byte stream, from the process that runs libfreexl to
// the one that builds the table. One tag byte per record, numbers in native byte order
// (both ends are the same program on the same machine):
//   'w' column:u32 value:i64      a whole number
//   'f' column:u32 value:f64      a fractional number
//   't' column:u32 size:u32 bytes a text
//   'd' column:u32 size:u32 bytes a date or date-time as ISO text
//   'r'                           end of a row
//   'e'                           end of the sheet
//   'x' size:u32 bytes            the reading failed; the bytes say why
namespace xls_stream {
inline constexpr char kWhole = 'w';
inline constexpr char kFraction = 'f';
inline constexpr char kText = 't';
inline constexpr char kDate = 'd';
inline constexpr char kRowEnd = 'r';
inline constexpr char kSheetEnd = 'e';
inline constexpr char kFailure = 'x';
// A longer text is no answer of a sane reader: an XLS cell holds at most 32,767 characters.
inline constexpr uint32_t kMaxTextBytes = 1u << 20;
// freexl counts columns in 16 bits.
inline constexpr uint32_t kMaxColumn = 0xFFFF;
}  // namespace xls_stream

// Appends records to a string; the writer side of the stream.
class XlsCellEncoder {
 public:
  void whole(uint32_t column, int64_t value);
  void fraction(uint32_t column, double value);
  void text(uint32_t column, std::string_view text);
  void date(uint32_t column, std::string_view iso_text);
  void row_end();
  void sheet_end();
  void failure(std::string_view reason);

  std::string& bytes() { return bytes_; }

 private:
  void put_u32(uint32_t value);
  std::string bytes_;
};

// Reads records as they arrive, in pieces of any size, into a SheetTableBuilder. A record
// that does not fit the format ends the stream as malformed.
class XlsCellDecoder {
 public:
  explicit XlsCellDecoder(SheetTableBuilder& builder) : builder_(builder) {}

  // Takes the next piece; false once the stream is malformed (further pieces are ignored).
  bool feed(std::string_view piece);

  bool malformed() const { return malformed_; }
  // True after the end-of-sheet record with nothing after it.
  bool complete() const { return ended_ && pending_.empty() && !malformed_; }
  // The reader's own reason, when it sent one.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  // Decodes one record at `pos` of `pending_`; 0 when it is not whole yet.
  size_t decode_one(size_t pos);

  SheetTableBuilder& builder_;
  std::string pending_;
  bool ended_ = false;
  bool malformed_ = false;
  std::optional<std::string> failure_;
};

}  // namespace trelmor
