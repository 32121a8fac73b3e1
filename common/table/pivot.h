#pragma once

#include <string>

#include "common/table/aggregation.h"

namespace trelmor {

// A value aggregated over a row key and a column key, laid out as a grid.
//
// One row per distinct row-key value and one column per distinct column-key value, both
// ascending (the grouping order of group_rows); rows with either key missing take no part.
// The first column is the row key under its own name and type. The other columns are named
// by their column-key value: ColumnName::numeric(v) for a number (so year columns stay
// numbers), the text itself for a text, "True"/"False" for true/false, and the ISO date
// ("2024-01-31", or "2024-01-31T10:00:00" when not at midnight) for a date-time. A cell
// is the aggregate (see aggregation.h) of the rows with both key values, and missing (not
// 0) when there are no such rows.
//
// Throws TableError for unknown columns, for a value column that the aggregation cannot
// take, when two column names would coincide (including the row key's name), and for more
// than 16,384 value columns (the column limit of a workbook sheet) or 20,000,000 cells.
Table pivot(const Table& table, const std::string& row_key, const std::string& column_key,
            const std::string& value, Aggregate kind);

}  // namespace trelmor
