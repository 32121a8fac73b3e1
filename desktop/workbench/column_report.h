#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/table.h"

namespace trelmor::workbench {

// What the data check finds in one column of the working table.
struct ColumnCheck {
  std::string name;       // the column name in its text form
  std::string type_name;  // short storage name: "int64", "float64", "bool", "text", ...
  size_t missing = 0;
  size_t negative = 0;  // cells below zero of a number column; 0 for any other column
  // Of the column chosen as the date: present cells that do not read as a date, which the
  // run's date steps would turn into missing ones (and the dashboard leave out).
  size_t unreadable_dates = 0;
};

// One check per column, in table order; one pass over each column, and for the column named
// `date_column` (if any) the date reading of its distinct texts.
std::vector<ColumnCheck> check_columns(const Table& table, std::string_view date_column = {});

// The fixed-width report: a header line, 80 hyphens, then one line per column. Fields are
// padded with blanks to their width and joined by " | "; the column name is cut to its first
// 28 characters, any other value longer than its field pushes the rest of the line right.
// Widths count Unicode code points, so Cyrillic names line up in a monospace font.
std::string format_column_report(const std::vector<ColumnCheck>& checks);

}  // namespace trelmor::workbench
