#pragma once

#include <cstddef>

#include "common/table/table.h"

namespace trelmor::workbench {

// How missing cells are repaired.
enum class MissingRepair {
  Zero,  // every missing cell of every column becomes the number 0
  Mean,  // a number column's missing cells become the mean of its present cells
  Drop,  // every row with a missing cell in any column goes
};

// How negative cells of number columns are repaired.
enum class NegativeRepair {
  Abs,   // every cell of a column holding a negative one becomes its absolute value
  Zero,  // cells below zero become 0
};

// Repairs the working table in place: first the missing cells, then the negative cells of
// the columns that held numbers before the repair. Each column is rewritten in one pass.
// Returns the number of negative cells changed.
size_t repair_table(Table& table, MissingRepair missing, NegativeRepair negative);

}  // namespace trelmor::workbench
