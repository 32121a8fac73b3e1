#include "common/io/csv_reader.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/io/column_builder.h"
#include "common/io/csv_records.h"
#include "common/io/file_bytes.h"
#include "common/io/header_names.h"
#include "common/io/read_error.h"
#include "common/text/missing_markers.h"
#include "common/text/number_scan.h"
#include "common/text/utf8.h"

namespace trelmor {

namespace {

// As many columns as a spreadsheet holds. Guards against a header of millions of commas, which
// would cost far more memory and time than its bytes suggest.
constexpr size_t kMaxColumns = 16384;
// Lines shorter than the header are padded with missing cells, so a wide header followed by
// many one-character lines could ask for far more cells than the file has bytes. Allow
// generous room for sparse tables and refuse only such a blow-up.
constexpr size_t kCellsPerByte = 64;
constexpr size_t kMinCellLimit = size_t{1} << 20;
// UTF-8 is checked in pieces just ahead of the splitter, while the bytes are in cache.
constexpr size_t kUtf8Piece = size_t{256} << 10;
// How much of a mapped file is mapped in ahead of the reading, and dropped behind it, at a time.
constexpr size_t kReadingStep = size_t{8} << 20;

// Rows read before the column storage is sized for the whole file.
constexpr size_t kRowsBeforeEstimate = 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What a mapped file offers a reader that moves forward through it: map the next stretch
// in at once, and let go of the stretch read.
struct ForwardReading {
  std::function<void(size_t begin, size_t end)> prepare;
  std::function<void(size_t begin, size_t end)> release;
};

// Keeps the mapped stretch of a file ahead of the reading position and drops what lies well
// behind it (texts of the last rows may still be looked at: they wait for batch interning).
class ReadingWindow {
 public:
  ReadingWindow(const ForwardReading* file, size_t start)
      : file_(file), released_(start), prepared_(start) {}

  void advance(size_t position) {
    if (file_ == nullptr || position + kReadingStep < prepared_) return;
    file_->prepare(prepared_, position + 2 * kReadingStep);
    prepared_ = position + 2 * kReadingStep;
    const size_t done = position > kReadingStep / 8 ? position - kReadingStep / 8 : 0;
    if (done > released_) {
      file_->release(released_, done);
      released_ = done;
    }
  }

 private:
  const ForwardReading* file_;
  size_t released_;
  size_t prepared_;
};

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

class CsvTableReader {
 public:
  CsvTableReader(std::string_view text, const std::string& name, const ForwardReading* file)
      : text_(text), name_(name), file_(file) {}

  Table read() {
    const size_t start = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    CsvRecords records(text_, start);
    const std::vector<ColumnName> names = read_header(records);
    columns_.resize(names.size());
    data_start_ = records.position();
    max_rows_ = std::max(kCellsPerByte * text_.size(), kMinCellLimit) / names.size();

    read_rows();
    validate_until(text_.size());
    fill_number_texts();

    Table table;
    for (size_t i = 0; i < names.size(); ++i) table.set_column(names[i], columns_[i].finish());
    return table;
  }

 private:
  std::vector<ColumnName> read_header(CsvRecords& records) {
    for (;;) {
      const CsvRecords::Step step = next_record(records);
      if (step == CsvRecords::Step::End) fail("the file has no columns");
      if (records.is_blank()) continue;
      if (records.field_count() > kMaxColumns)
        fail_at(records.record_start(),
                "the header has more than " + std::to_string(kMaxColumns) + " columns");
      std::vector<std::optional<ColumnName>> header;
      header.reserve(records.field_count());
      for (size_t i = 0; i < records.field_count(); ++i)
        header.emplace_back(ColumnName(records.field(i)));
      return make_unique_column_names(header);
    }
  }

  void read_rows() {
    CsvRecords records(text_, data_start_);
    size_t rows = 0;
    while (next_record(records) == CsvRecords::Step::Record) {
      if (!is_row(records)) continue;
      if (++rows > max_rows_)
        fail_at(records.record_start(),
                "the lines are too short for so wide a header: the table would be "
                "far larger than the file");
      if (rows == kRowsBeforeEstimate) reserve_for_rest(rows, records.position());
      const size_t present = records.field_count();
      for (size_t i = 0; i < present; ++i)
        add_field(columns_[i], records.field(i), records.field_in_text(i));
      for (size_t i = present; i < columns_.size(); ++i) columns_[i].append_missing();
    }
  }

  // Sizes the columns for the rows the rest of the text likely holds, judged from the rows up
  // to `position`, so that they are not copied over and over as they grow. Reserved room that
  // stays unused is never touched and costs no memory; the guess is capped all the same, at
  // the most rows the text could hold (a row takes two bytes at least).
  void reserve_for_rest(size_t rows, size_t position) {
    const size_t bytes_per_row = std::max<size_t>((position - data_start_) / rows, 1);
    const size_t guess = rows + (text_.size() - position) / bytes_per_row * 9 / 8;
    const size_t cap = rows + (text_.size() - position) / 2 + 1;
    for (auto& column : columns_) column.reserve(std::min({guess, cap, max_rows_}));
  }

  // Columns that turned to text after holding numbers get those rows' texts exactly as
  // written ("007", "1.50"), read again from the text for just those columns.
  void fill_number_texts() {
    std::vector<size_t> turned;
    size_t rows_needed = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].first_text_row() == 0) continue;
      turned.push_back(i);
      rows_needed = std::max(rows_needed, columns_[i].first_text_row());
    }
    if (turned.empty()) return;
    CsvRecords records(text_, data_start_);
    ReadingWindow window(file_, data_start_);
    size_t row = 0;
    while (row < rows_needed && records.next() == CsvRecords::Step::Record) {
      if (!is_row(records)) continue;
      for (const size_t i : turned)
        if (i < records.field_count() && columns_[i].held_number_before_text(row))
          columns_[i].set_number_text(row, records.field(i));
      ++row;
      window.advance(records.record_start());
    }
  }

  // Blank lines are skipped; so are lines with more fields than the header.
  bool is_row(const CsvRecords& records) const {
    return records.field_count() <= columns_.size() && !records.is_blank();
  }

  CsvRecords::Step next_record(CsvRecords& records) {
    window_.advance(records.position());
    if (validated_ < text_.size() && validated_ < records.position() + kUtf8Piece)
      validate_until(records.position() + 2 * kUtf8Piece);
    const CsvRecords::Step step = records.next();
    if (step == CsvRecords::Step::UnclosedQuote)
      fail_at(records.unclosed_quote(), "a quoted field is not closed before the end of the file");
    return step;
  }

  void validate_until(size_t offset) {
    const size_t target = std::min(offset, text_.size());
    while (validated_ < target) {
      const size_t end = utf8_piece_end(text_, std::min(validated_ + kUtf8Piece, text_.size()));
      const size_t bad = find_invalid_utf8(text_.substr(validated_, end - validated_));
      if (bad != std::string_view::npos) {
        const size_t offset_of_bad = validated_ + bad;
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X",
                      static_cast<unsigned char>(text_[offset_of_bad]));
        throw ReadError(name_ + ": line " + std::to_string(line_number_at(text_, offset_of_bad)) +
                        ": the text is not valid UTF-8 (byte " + byte + ")");
      }
      validated_ = end;
    }
  }

  // Invalid UTF-8 anywhere in the file is reported before any other fault.
  [[noreturn]] void fail_at(size_t offset, const std::string& what) {
    validate_until(text_.size());
    throw ReadError(name_ + ": line " + std::to_string(line_number_at(text_, offset)) + ": " +
                    what);
  }
  [[noreturn]] void fail(const std::string& what) {
    validate_until(text_.size());
    throw ReadError(name_ + ": " + what);
  }

  std::string_view text_;
  const std::string& name_;
  const ForwardReading* file_;
  ReadingWindow window_{file_, 0};
  std::vector<ColumnBuilder> columns_;
  size_t data_start_ = 0;
  size_t validated_ = 0;
  size_t max_rows_ = 0;
};

}  // namespace

Table read_csv_text(std::string_view text, const std::string& source_name) {
  try {
    return CsvTableReader(text, source_name, nullptr).read();
  } catch (const std::bad_alloc&) {
    throw ReadError(source_name + ": there is not enough memory to read the file");
  }
}

Table read_csv_file(const std::filesystem::path& path) {
  FileBytes file(path);
  try {
    const ForwardReading reading{[&file](size_t begin, size_t end) { file.prepare(begin, end); },
                                 [&file](size_t begin, size_t end) { file.release(begin, end); }};
    return CsvTableReader(file.bytes(), file.name(), &reading).read();
  } catch (const std::bad_alloc&) {
    throw ReadError(file.name() + ": there is not enough memory to read the file");
  }
}

}  // namespace trelmor
