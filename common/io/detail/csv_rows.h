#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "common/io/detail/column_builder.h"
#include "common/io/detail/csv_records.h"
#include "common/io/detail/text_windows.h"
#include "common/table/table.h"

namespace trelmor {

// The header of a CSV text: its first record that is not blank.
struct CsvHeader {
  std::vector<ColumnName> names;
  size_t data_start = 0;  // offset of the record after it
};

// Skips a byte order mark and reads the header of a text whose window starts at its start,
// checking UTF-8 on the way; the window is moved on to data_start. Throws CsvFault, also for
// a header of too many columns or one that does not end within the first few MiB of the
// text: neither is looked at further than that.
CsvHeader read_csv_header(TextWindows& text);

// The most rows a table of `columns` columns may have when read from `text_bytes` bytes.
size_t csv_row_limit(size_t text_bytes, size_t columns);

// Reads CSV records as table rows into column builders, one per header column: blank lines
// and lines with more fields than the header are skipped, missing trailing fields are
// missing cells, and each field is a number, missing or a text.
class CsvRows {
 public:
  CsvRows(std::vector<ColumnBuilder>& columns, size_t max_rows)
      : columns_(columns), max_rows_(max_rows) {}

  // Reads the records of `text` from its window's start on that start before `stop`,
  // checking UTF-8 on the way, and returns the offset after the last one. The columns are
  // sized after the first rows for the rows up to `expected_end`. Throws CsvFault, also when
  // there are more than `max_rows` rows.
  size_t read(TextWindows& text, size_t stop, size_t expected_end);

  size_t rows() const { return rows_; }

 private:
  void add_row(const CsvRecords& records, size_t offset);
  void reserve_for_rest(size_t position);

  std::vector<ColumnBuilder>& columns_;
  const size_t max_rows_;
  size_t rows_ = 0;
  size_t start_ = 0;
  size_t expected_end_ = 0;
};

// Whether a record is a table row: neither blank nor longer than the header.
inline bool is_csv_row(const CsvRecords& records, size_t column_count) {
  return records.field_count() <= column_count && !records.is_blank();
}

// Columns that turned to text after holding numbers get those rows' texts exactly as written
// ("007", "1.50"), read again for just those columns from the text that `rows_text` gives,
// whose window starts at the first row.
void fill_number_texts(std::vector<ColumnBuilder>& columns,
                       const std::function<std::unique_ptr<TextWindows>()>& rows_text);

}  // namespace trelmor
