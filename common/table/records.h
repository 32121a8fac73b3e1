#pragma once

#include <utility>
#include <vector>

#include "common/table/table.h"

namespace trelmor {

// One row given as (column name, cell) fields.
using Record = std::vector<std::pair<ColumnName, Cell>>;

// One row per record, in order. Columns come in the order in which their names first occur
// across the records (a name keeps the ColumnName of its first occurrence); a field that a
// record lacks is missing. Each column's storage is chosen by Column::from_cells. No
// records, or records without fields, give an empty table. Throws TableError when one
// record names a column twice.
Table table_from_records(const std::vector<Record>& records);

}  // namespace trelmor
