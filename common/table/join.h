#pragma once

#include <string>

#include "common/table/table.h"

namespace trelmor {

// Left join on one key column present in both tables.
//
// Every left row is kept, in order. A left row whose key equals the keys of several right
// rows is repeated once per match, in right-table order; a left row without a match (or
// with a missing key, which matches nothing) appears once with missing right cells. Keys
// compare by value as compare_cells does: 1 (int64) meets 1.0 (float64), and texts meet by
// their bytes whatever dictionaries hold them.
//
// Result columns: the left table's columns, then the right table's columns except its key.
// A non-key name found in both tables gets "_x" on the left and "_y" on the right.
// Throws TableError for an unknown key, for names that still clash after the suffixes, and
// for a result of more than 50,000,000 rows.
Table left_join(const Table& left, const Table& right, const std::string& key);

}  // namespace trelmor
