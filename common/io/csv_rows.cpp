#include "common/io/detail/csv_rows.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/io/detail/csv_record_walk.h"
#include "common/io/detail/header_names.h"
#include "common/text/missing_markers.h"
#include "common/text/number_scan.h"

namespace trelmor {

namespace {

// As many columns as a spreadsheet holds. Guards against a header of millions of commas, which
// would cost far more memory and time than its bytes suggest.
constexpr size_t kMaxColumns = 16384;
// The header is read whole before any row, so its length is bounded too: room for the most
// columns with long names, far below what would strain the memory.
constexpr size_t kMostHeaderBytes = size_t{8} << 20;
// Lines shorter than the header are padded with missing cells, so a wide header followed by
// many one-character lines could ask for far more cells than the file has bytes. Allow
// generous room for sparse tables and refuse only such a blow-up.
constexpr size_t kCellsPerByte = 64;
constexpr size_t kMinCellLimit = size_t{1} << 20;
// Rows read before the column storage is sized for the rest of the text.
constexpr size_t kRowsBeforeEstimate = 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// `lasting`: the field views the text itself rather than a copy that the next record reuses.
void add_field(ColumnBuilder& column, std::string_view field, bool lasting) {
  if (!column.is_text()) {
    if (field.empty()) return column.append_missing();
    if (const auto number = scan_number(field)) {
      if (number->is_whole) return column.append_int64(number->whole);
      return column.append_float64(number->value);
    }
  }
  if (is_missing_marker(field)) return column.append_missing();
  if (lasting) return column.append_text_later(field);
  column.append_text(field);
}

}  // namespace

CsvHeader read_csv_header(TextWindows& whole_text) {
  TextPrefixWindows text(whole_text, kMostHeaderBytes + 1);
  while (text.window().size() < kByteOrderMark.size() && !text.at_end()) text.consume(0);
  if (text.window().starts_with(kByteOrderMark)) text.consume(kByteOrderMark.size());
  const CsvFault too_long{SIZE_MAX, "the header line does not end within the first " +
                                        std::to_string(kMostHeaderBytes >> 20) +
                                        " MiB of the file"};
  CsvHeader header;
  bool found = false;
  std::optional<CsvFault> too_wide;
  CsvRecordWalk walk(true, kMaxColumns);
  size_t end = 0;
  try {
    end = walk.walk(
        text, SIZE_MAX,
        [&](const CsvRecords& records, size_t offset) {
          if (records.is_blank()) return true;
          found = true;
          if (records.field_count() > kMaxColumns) {
            too_wide =
                CsvFault{offset + records.record_start(),
                         "the header has more than " + std::to_string(kMaxColumns) + " columns"};
            return false;
          }
          std::vector<std::optional<ColumnName>> cells;
          cells.reserve(records.field_count());
          for (size_t i = 0; i < records.field_count(); ++i)
            cells.emplace_back(ColumnName(records.field(i)));
          header.names = make_unique_column_names(cells);
          return false;
        },
        [] {});
  } catch (const CsvFault& fault) {
    // A quote left open where the text was cut may well close after it.
    if (text.cut() && !fault.invalid_utf8()) throw too_long;
    throw;
  }
  if (too_wide) throw *too_wide;
  // A header that runs up to the cut may go on after it.
  if (text.cut() && end >= text.offset() + text.window().size()) throw too_long;
  if (!found) throw CsvFault{SIZE_MAX, "the file has no columns"};
  header.data_start = end;
  if (end > text.offset()) text.consume(end - text.offset());
  return header;
}

size_t csv_row_limit(size_t text_bytes, size_t columns) {
  return std::max(kCellsPerByte * text_bytes, kMinCellLimit) / std::max<size_t>(columns, 1);
}

size_t CsvRows::read(TextWindows& text, size_t stop, size_t expected_end) {
  start_ = text.offset();
  expected_end_ = expected_end;
  // A record with more fields than the header is no row: its fields past that are not kept.
  CsvRecordWalk walk(true, columns_.size());
  return walk.walk(
      text, stop,
      [this](const CsvRecords& records, size_t offset) {
        add_row(records, offset);
        return true;
      },
      [this] {
        for (auto& column : columns_) column.flush_texts();
      });
}

void CsvRows::add_row(const CsvRecords& records, size_t offset) {
  if (!is_csv_row(records, columns_.size())) return;
  if (++rows_ > max_rows_)
    throw CsvFault{offset + records.record_start(),
                   "the lines are too short for so wide a header: the table would be "
                   "far larger than the file"};
  if (rows_ == kRowsBeforeEstimate) reserve_for_rest(offset + records.position());
  const size_t present = records.field_count();
  for (size_t i = 0; i < present; ++i)
    add_field(columns_[i], records.field(i), records.field_in_text(i));
  for (size_t i = present; i < columns_.size(); ++i) columns_[i].append_missing();
}

// Sizes the columns for the rows the rest of the text likely holds, judged from the rows up
// to `position`, so that they are not copied over and over as they grow. Reserved room that
// stays unused is never touched and costs no memory; the guess is capped all the same, at
// the most rows the text could hold (a row takes two bytes at least).
void CsvRows::reserve_for_rest(size_t position) {
  const size_t rest = expected_end_ > position ? expected_end_ - position : 0;
  const size_t bytes_per_row = std::max<size_t>((position - start_) / rows_, 1);
  const size_t guess = rows_ + rest / bytes_per_row * 9 / 8;
  const size_t cap = rows_ + rest / 2 + 1;
  for (auto& column : columns_) column.reserve(std::min({guess, cap, max_rows_}));
}

void fill_number_texts(std::vector<ColumnBuilder>& columns,
                       const std::function<std::unique_ptr<TextWindows>()>& rows_text) {
  std::vector<size_t> turned;
  size_t rows_needed = 0;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].first_text_row() == 0) continue;
    turned.push_back(i);
    rows_needed = std::max(rows_needed, columns[i].first_text_row());
  }
  if (turned.empty()) return;
  const auto text = rows_text();
  size_t row = 0;
  CsvRecordWalk walk(false, columns.size());
  walk.walk(
      *text, SIZE_MAX,
      [&](const CsvRecords& records, size_t) {
        if (!is_csv_row(records, columns.size())) return true;
        for (const size_t i : turned)
          if (i < records.field_count() && columns[i].held_number_before_text(row))
            columns[i].set_number_text(row, records.field(i));
        return ++row < rows_needed;
      },
      [] {});
}

}  // namespace trelmor
