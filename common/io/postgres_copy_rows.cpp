/*
 * Turns the messages of a PostgreSQL binary COPY into a Table. Each column's kind is chosen from
 * its server type, and the cast for that kind in the query fixes the form in which its fields
 * arrive. Messages are then added in order: the header first, rows next, the end mark last. Values
 * gather in one pending column per field, texts passing through a dictionary in batches, until
 * finish moves everything into the table.
 */
#include "common/io/detail/postgres_copy_rows.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/io/read_error.h"

namespace trelmor {

namespace {

// The server's date-times count from 2000-01-01, ours from 1970-01-01.
constexpr int64_t kServerEpochMicros = 946'684'800LL * 1'000'000;
// The length is given because the signature ends in a NUL, which a plain C string would drop.
constexpr std::string_view kSignature("PGCOPY\n\377\r\n\0", 11);
constexpr size_t kTextBatch = 4096;

// Builds the value byte by byte, so neither alignment nor the host's byte order matters: 00 00 01
// 02 gives 258. Shifting is done unsigned and cast at the end, so FF FF read as int16_t is -1.
template <typename T>
T read_big_endian(const char* data) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, data, sizeof bytes);
  std::make_unsigned_t<T> value = 0;
  for (const unsigned char byte : bytes) value = static_cast<decltype(value)>(value << 8 | byte);
  return static_cast<T>(value);
}

}  // namespace

// Must stay in step with copy_cast and add_field. An oid is unsigned 32-bit and fits Int64; a
// numeric may lose digits as a double.
CopyKind copy_kind_for_type(uint32_t type_oid) {
  switch (type_oid) {
    case 20:  // int8
    case 21:  // int2
    case 23:  // int4
    case 26:  // oid
      return CopyKind::Int64;
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return CopyKind::Float64;
    case 16: return CopyKind::Bool;
    case 1082:  // date
    case 1114:  // timestamp
    case 1184:  // timestamptz
      return CopyKind::DateTime;
    default: return CopyKind::Text;
  }
}

// The cast sets the width that add_field insists on: 8 bytes for int8, float8 and timestamp, 1 for
// bool.
std::string_view copy_cast(CopyKind kind) {
  switch (kind) {
    case CopyKind::Int64: return "::int8";
    case CopyKind::Float64: return "::float8";
    case CopyKind::Bool: return "::bool";
    case CopyKind::DateTime:
      // A timestamptz becomes the wall-clock time of the session's time zone.
      return "::timestamp";
    case CopyKind::Text: break;
  }
  return "::text";
}

CopyRowsReader::CopyRowsReader(std::vector<CopyKind> kinds, std::string source_name)
    : source_name_(std::move(source_name)) {
  columns_.reserve(kinds.size());
  for (const CopyKind kind : kinds) {
    PendingColumn column{kind, {}, {}, {}, {}, nullptr, {}, {}, {}};
    if (kind == CopyKind::Text) column.dictionary = std::make_shared<TextDictionary>();
    columns_.push_back(std::move(column));
  }
}

void CopyRowsReader::fail(const std::string& what) const {
  throw ReadError(source_name_ + ": the server's row stream cannot be read: " + what);
}

// A message must hold whole rows, as nothing is carried over between calls: a row split across two
// fails as cut. Rows may follow the header in the same message.
void CopyRowsReader::add_message(std::string_view message) {
  const char* at = message.data();
  const char* const end = at + message.size();
  if (!header_read_) {
    // The 8 bytes are the flags and the extension length, 4 each, so both can be read without
    // another check.
    if (message.size() < kSignature.size() + 8 ||
        std::string_view(at, kSignature.size()) != kSignature)
      fail("no binary copy header");
    at += kSignature.size() + 4;  // the flags: nothing we need
    const auto extension = read_big_endian<uint32_t>(at);
    at += 4;
    if (extension > static_cast<uint64_t>(end - at)) fail("a cut header");
    at += extension;
    header_read_ = true;
  }
  while (at < end) {
    if (ended_) fail("data after the end");
    if (end - at < 2) fail("a cut row");
    const auto fields = read_big_endian<int16_t>(at);
    at += 2;
    if (fields == -1) {
      ended_ = true;
      // Going round again makes any byte after the end mark fail, in this message or a later one.
      continue;
    }
    // Any other negative count becomes huge as size_t and fails here too.
    if (static_cast<size_t>(fields) != columns_.size())
      fail("a row of " + std::to_string(fields) + " fields for " + std::to_string(columns_.size()) +
           " columns");
    for (PendingColumn& column : columns_) {
      if (end - at < 4) fail("a cut row");
      const auto length = read_big_endian<int32_t>(at);
      at += 4;
      if (length > end - at) fail("a cut field");
      add_field(column, at, length);
      // A null has length -1 and no bytes, so the position must not move back.
      if (length > 0) at += length;
    }
    ++rows_;
  }
}

// Adds one entry to `missing` and one to the kind's value vector, even for a null, so that index
// and row number stay equal across columns.
void CopyRowsReader::add_field(PendingColumn& column, const char* data, int32_t length) {
  if (length < 0) {
    column.missing.push_back(1);
    switch (column.kind) {
      case CopyKind::Float64:
        column.doubles.push_back(std::numeric_limits<double>::quiet_NaN());
        break;
      case CopyKind::Text: column.codes.push_back(0); break;
      default: column.ints.push_back(0);
    }
    return;
  }
  const auto expect = [&](int32_t size) {
    if (length != size)
      fail("a field of " + std::to_string(length) + " bytes where " + std::to_string(size) +
           " belong");
  };
  uint8_t missing = 0;
  switch (column.kind) {
    case CopyKind::Int64:
      expect(8);
      column.ints.push_back(read_big_endian<int64_t>(data));
      break;
    case CopyKind::Float64: {
      expect(8);
      const double value = std::bit_cast<double>(read_big_endian<uint64_t>(data));
      // A NaN sent by the server counts as missing, just like a null.
      missing = value != value;  // NaN
      column.doubles.push_back(value);
      break;
    }
    case CopyKind::Bool:
      expect(1);
      column.ints.push_back(data[0] != 0);
      break;
    case CopyKind::DateTime: {
      expect(8);
      const auto micros = read_big_endian<int64_t>(data);
      // 'infinity' and '-infinity' are the extreme values: no date to show.
      missing = micros == std::numeric_limits<int64_t>::max() ||
                micros == std::numeric_limits<int64_t>::min();
      // The extremes are replaced before the shift, since adding to the largest value would
      // overflow. A server value of 0 becomes 946684800000000, which is 2000-01-01.
      column.ints.push_back(missing ? 0 : micros + kServerEpochMicros);
      break;
    }
    case CopyKind::Text:
      // The bytes are copied because the caller frees the message buffer after each call. Only end
      // offsets are kept: "ab", "" and "c" give 2, 2 and 3.
      column.batch_bytes.append(data, static_cast<size_t>(length));
      column.batch_ends.push_back(column.batch_bytes.size());
      // Taken before the placeholder code is pushed, so it is the index of this row's code.
      column.batch_rows.push_back(column.codes.size());
      column.codes.push_back(0);
      if (column.batch_rows.size() == kTextBatch) intern_batch(column);
      break;
  }
  column.missing.push_back(missing);
}

void CopyRowsReader::intern_batch(PendingColumn& column) {
  const size_t n = column.batch_rows.size();
  std::vector<std::string_view> texts(n);
  std::vector<uint32_t> codes(n);
  size_t begin = 0;
  for (size_t i = 0; i < n; ++i) {
    texts[i] = std::string_view(column.batch_bytes).substr(begin, column.batch_ends[i] - begin);
    begin = column.batch_ends[i];
  }
  column.dictionary->intern_all(texts, codes);
  for (size_t i = 0; i < n; ++i) column.codes[column.batch_rows[i]] = codes[i];
  // Cleared only now, as the views in `texts` point into batch_bytes.
  column.batch_bytes.clear();
  column.batch_ends.clear();
  column.batch_rows.clear();
}

// Moves the pending values out, so it can be called only once. It doesn't check for the end mark;
// the caller does that through ended().
Table CopyRowsReader::finish(const std::vector<ColumnName>& names) {
  Table table;
  for (size_t i = 0; i < columns_.size(); ++i) {
    PendingColumn& c = columns_[i];
    // Interns the last, partly filled batch; without it those rows would keep the placeholder code
    // 0.
    if (c.kind == CopyKind::Text) intern_batch(c);
    Column column;
    switch (c.kind) {
      case CopyKind::Int64: column = Column::int64s(std::move(c.ints), std::move(c.missing)); break;
      case CopyKind::Float64:
        column = Column::float64s(std::move(c.doubles), std::move(c.missing));
        break;
      case CopyKind::Bool:
        column =
            Column::bools(std::vector<uint8_t>(c.ints.begin(), c.ints.end()), std::move(c.missing));
        break;
      case CopyKind::DateTime:
        column = Column::datetimes(std::move(c.ints), std::move(c.missing));
        break;
      case CopyKind::Text:
        column = Column::texts(std::move(c.codes), std::move(c.dictionary), std::move(c.missing));
        break;
    }
    // Throws if there are fewer names than columns.
    table.set_column(names.at(i), std::move(column));
  }
  return table;
}

}  // namespace trelmor
