#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/table/table.h"

namespace trelmor {

// A row position that stands for "no row": the gathered cell is missing.
constexpr uint32_t kNoRow = UINT32_MAX;

// The cells at the given rows, in that order; kNoRow gives a missing cell of the column's
// type. Works on an empty column too (every position must then be kNoRow).
Column take_or_missing(const Column& column, std::span<const uint32_t> rows);

// Throws TableError when a table of `rows` rows would not fit 32-bit row positions or
// the given limit; `what` names the operation in the message.
void check_row_limit(uint64_t rows, uint64_t limit, const char* what);

}  // namespace trelmor
