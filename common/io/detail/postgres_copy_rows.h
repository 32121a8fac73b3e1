#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/table.h"
#include "common/table/text_dictionary.h"

namespace trelmor {

// How a result column travels in the binary copy stream: the query is wrapped so that every
// column arrives as one of these five, whatever its type on the server.
enum class CopyKind : uint8_t { Int64, Float64, Bool, DateTime, Text };

// The kind for a server type (by its type oid): int2/int4/int8/oid as Int64, float4/float8/
// numeric as Float64, bool, date/timestamp/timestamptz as DateTime, the rest as Text.
CopyKind copy_kind_for_type(uint32_t type_oid);
// The cast that makes a column of this kind arrive in its binary form ("::int8", ...).
std::string_view copy_cast(CopyKind kind);

// Reads the messages of a binary COPY TO stream (the signature and header first, then one
// tuple after another, then the trailer) into typed columns. Throws ReadError on a stream
// that does not fit the columns.
class CopyRowsReader {
 public:
  CopyRowsReader(std::vector<CopyKind> kinds, std::string source_name);

  // One CopyData message; it may hold the header, tuples and the trailer in any split that
  // keeps tuples whole.
  void add_message(std::string_view message);
  uint64_t rows() const { return rows_; }
  bool ended() const { return ended_; }

  // The table with these column names (as many as the kinds).
  Table finish(const std::vector<ColumnName>& names);

 private:
  struct PendingColumn {
    CopyKind kind;
    std::vector<uint8_t> missing;
    std::vector<int64_t> ints;  // Int64, DateTime micros, Bool
    std::vector<double> doubles;
    std::vector<uint32_t> codes;
    std::shared_ptr<TextDictionary> dictionary;
    // Texts waiting to be interned together (their bytes, where each ends, and their rows):
    // a dictionary larger than the cache is much quicker filled in batches.
    std::string batch_bytes;
    std::vector<size_t> batch_ends;
    std::vector<size_t> batch_rows;
  };
  void intern_batch(PendingColumn& column);
  [[noreturn]] void fail(const std::string& what) const;
  void add_field(PendingColumn& column, const char* data, int32_t length);

  std::vector<PendingColumn> columns_;
  std::string source_name_;
  bool header_read_ = false;
  bool ended_ = false;
  uint64_t rows_ = 0;
};

}  // namespace trelmor
