#pragma once

#include <optional>
#include <string>

#include "common/io/read_error.h"
#include "common/table/table.h"

namespace trelmor::fuzz_support {

// Shared by the fuzz targets that compare two ways of reading the same bytes.

// The table, or the error message.
struct Outcome {
  std::optional<Table> table;
  std::string error;
};

template <typename Read>
Outcome outcome_of(Read read) {
  try {
    return {read(), ""};
  } catch (const ReadError& e) {
    return {std::nullopt, e.what()};
  }
}

inline bool same_tables(const Table& a, const Table& b) {
  if (a.column_count() != b.column_count() || a.row_count() != b.row_count()) return false;
  for (size_t c = 0; c < a.column_count(); ++c) {
    if (!(a.name(c) == b.name(c)) || a.column(c).type() != b.column(c).type()) return false;
    if (a.column(c).type() == ColumnType::Text &&
        a.column(c).dictionary().values() != b.column(c).dictionary().values())
      return false;
    for (size_t r = 0; r < a.row_count(); ++r)
      if (a.column(c).cell(r) != b.column(c).cell(r)) return false;
  }
  return true;
}

}  // namespace trelmor::fuzz_support
