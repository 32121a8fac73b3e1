#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/table/column.h"

namespace trelmor::analysis {

// A text column of a few fixed labels: row i holds labels[index[i]].
Column label_column(std::span<const uint8_t> index, std::span<const std::string_view> labels);

}  // namespace trelmor::analysis
