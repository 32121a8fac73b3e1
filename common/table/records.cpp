/*
 * Turns records into columns in one pass, opening a column when its name first occurs and filling
 * cells by record number. Columns are built after the last record, so Column::from_cells sees all
 * cells of each.
 */
#include "common/table/records.h"
#include "common/text/message_text.h"

#include <string>
#include <unordered_map>

namespace trelmor {

Table table_from_records(const std::vector<Record>& records) {
  std::vector<ColumnName> names;
  std::vector<std::vector<Cell>> cells;
  std::unordered_map<std::string, size_t> index_of;
  std::vector<size_t> filled_by;  // per column: the last record that set it
  for (size_t r = 0; r < records.size(); ++r) {
    for (const auto& [name, cell] : records[r]) {
      auto [it, added] = index_of.try_emplace(name.text, names.size());
      if (added) {
        names.push_back(name);
        // Sized for all records at once, so records without this field, earlier or later, keep a
        // default cell.
        cells.emplace_back(records.size());
        // SIZE_MAX matches no record number, so a new column does not count as already set.
        filled_by.push_back(SIZE_MAX);
      }
      const size_t c = it->second;
      if (filled_by[c] == r)
        throw TableError("record " + std::to_string(r) + " names column " + quoted_name(name.text) +
                         " twice");
      filled_by[c] = r;
      cells[c][r] = cell;
    }
  }
  Table out;
  for (size_t c = 0; c < names.size(); ++c) out.set_column(names[c], Column::from_cells(cells[c]));
  return out;
}

}  // namespace trelmor
