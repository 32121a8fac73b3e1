#include "common/io/csv_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "common/io/detail/column_builder.h"
#include "common/io/detail/csv_records.h"
#include "common/io/detail/file_bytes.h"
#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/header_names.h"
#include "common/io/detail/text_windows.h"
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
// A file is read this much at a time: small enough to stay in the cache while it is split.
constexpr size_t kFileWindow = size_t{256} << 10;

// Rows read before the column storage is sized for the whole file.
constexpr size_t kRowsBeforeEstimate = 1024;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A fault found while reading a file window by window. The message needs the line, counted
// from the start of the file, and must name invalid UTF-8 anywhere in the file first: the
// file is read again as a whole to tell.
struct FaultInWindows {};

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

// Reads a CSV text given in windows. With `whole_text` (the same text in one piece), faults
// are reported with their line; without, they throw FaultInWindows.
class CsvTableReader {
 public:
  CsvTableReader(const std::string& name, size_t text_size, const std::string_view* whole_text)
      : name_(name), text_size_(text_size), whole_text_(whole_text) {}

  // `text` starts at the start of the text. `again` gives the text from an offset on, for a
  // second look at the first rows.
  template <typename TextFrom>
  Table read(TextWindows& text, TextFrom again) {
    skip_byte_order_mark(text);
    each_record(text, true, [this](const CsvRecords& records, size_t offset) {
      if (columns_.empty()) {
        read_header(records, offset);
      } else {
        add_row(records, offset);
      }
      return true;
    });
    if (columns_.empty()) fail("the file has no columns");
    fill_number_texts(again);

    Table table;
    for (size_t i = 0; i < names_.size(); ++i) table.set_column(names_[i], columns_[i].finish());
    return table;
  }

 private:
  void skip_byte_order_mark(TextWindows& text) {
    while (text.window().size() < kByteOrderMark.size() && !text.at_end()) text.consume(0);
    if (text.window().starts_with(kByteOrderMark)) text.consume(kByteOrderMark.size());
    validated_ = text.offset();  // the mark itself is valid UTF-8
  }

  // Calls on_record(records, offset of the window) for each record, while it returns true.
  // A record that runs to the end of a window that does not reach the end of the text may go
  // on in the next one: it is split again there. Texts waiting in the columns view the
  // window, so they are interned before it moves on.
  template <typename OnRecord>
  void each_record(TextWindows& text, bool check, OnRecord on_record) {
    for (;;) {
      const std::string_view window = text.window();
      const size_t offset = text.offset();
      CsvRecords records(window, 0);
      size_t consumed = 0;
      size_t next_check = 0;
      bool more = true;
      for (;;) {
        if (check && records.position() >= next_check)
          next_check = validate_ahead(text, records.position());
        const CsvRecords::Step step = records.next();
        if (step == CsvRecords::Step::End) {
          consumed = window.size();
          break;
        }
        if (!text.at_end() && !ends_whole(records, step, window)) {
          consumed = records.record_start();
          break;
        }
        if (step == CsvRecords::Step::UnclosedQuote)
          fail_at(offset + records.unclosed_quote(),
                  "a quoted field is not closed before the end of the file");
        more = on_record(records, offset);
        consumed = records.position();
        if (!more) break;
      }
      for (auto& column : columns_) column.flush_texts();
      // What is let go of must have been checked: it ends after a line break or at a record's
      // start, so it splits no character.
      if (check) validate_to(window, offset, offset + consumed);
      if (!more || (text.at_end() && consumed == window.size())) return;
      text.consume(consumed);
    }
  }

  // Whether a record ends in the window for sure: before its end, or with a line break.
  static bool ends_whole(const CsvRecords& records, CsvRecords::Step step,
                         std::string_view window) {
    if (step != CsvRecords::Step::Record) return false;
    if (records.position() < window.size()) return true;
    return !window.empty() && (window.back() == '\n' || window.back() == '\r');
  }

  void read_header(const CsvRecords& records, size_t offset) {
    if (records.is_blank()) return;
    if (records.field_count() > kMaxColumns)
      fail_at(offset + records.record_start(),
              "the header has more than " + std::to_string(kMaxColumns) + " columns");
    std::vector<std::optional<ColumnName>> header;
    header.reserve(records.field_count());
    for (size_t i = 0; i < records.field_count(); ++i)
      header.emplace_back(ColumnName(records.field(i)));
    names_ = make_unique_column_names(header);
    columns_.resize(names_.size());
    data_start_ = offset + records.position();
    max_rows_ = std::max(kCellsPerByte * text_size_, kMinCellLimit) / names_.size();
  }

  void add_row(const CsvRecords& records, size_t offset) {
    if (!is_row(records)) return;
    if (++rows_ > max_rows_)
      fail_at(offset + records.record_start(),
              "the lines are too short for so wide a header: the table would be "
              "far larger than the file");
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
  void reserve_for_rest(size_t position) {
    const size_t rest = text_size_ > position ? text_size_ - position : 0;
    const size_t bytes_per_row = std::max<size_t>((position - data_start_) / rows_, 1);
    const size_t guess = rows_ + rest / bytes_per_row * 9 / 8;
    const size_t cap = rows_ + rest / 2 + 1;
    for (auto& column : columns_) column.reserve(std::min({guess, cap, max_rows_}));
  }

  // Columns that turned to text after holding numbers get those rows' texts exactly as
  // written ("007", "1.50"), read again from the text for just those columns.
  template <typename TextFrom>
  void fill_number_texts(TextFrom again) {
    std::vector<size_t> turned;
    size_t rows_needed = 0;
    for (size_t i = 0; i < columns_.size(); ++i) {
      if (columns_[i].first_text_row() == 0) continue;
      turned.push_back(i);
      rows_needed = std::max(rows_needed, columns_[i].first_text_row());
    }
    if (turned.empty()) return;
    auto text = again(data_start_);
    size_t row = 0;
    each_record(*text, false, [&](const CsvRecords& records, size_t) {
      if (!is_row(records)) return true;
      for (const size_t i : turned)
        if (i < records.field_count() && columns_[i].held_number_before_text(row))
          columns_[i].set_number_text(row, records.field(i));
      return ++row < rows_needed;
    });
  }

  // Blank lines are skipped; so are lines with more fields than the header.
  bool is_row(const CsvRecords& records) const {
    return records.field_count() <= columns_.size() && !records.is_blank();
  }

  // Checks the UTF-8 of the window from validated_ to `end`, which must split no character.
  void validate_to(std::string_view window, size_t offset, size_t end) {
    while (validated_ < end) {
      size_t stop = end;
      if (end - validated_ > kUtf8Piece) {
        stop = offset + utf8_piece_end(window, validated_ + kUtf8Piece - offset);
        if (stop <= validated_) stop = end;
      }
      const size_t bad = find_invalid_utf8(window.substr(validated_ - offset, stop - validated_));
      if (bad != std::string_view::npos) fail_utf8(validated_ + bad);
      validated_ = stop;
    }
  }

  // Checks the UTF-8 well ahead of the splitter at `position` in the window, as far as the
  // window allows: a character may go on past the end of a window that does not reach the
  // end of the text. Returns the position at which to check further, SIZE_MAX for none.
  size_t validate_ahead(const TextWindows& text, size_t position) {
    const std::string_view window = text.window();
    const size_t offset = text.offset();
    size_t limit = window.size();
    if (!text.at_end()) limit = window.empty() ? 0 : utf8_piece_end(window, window.size() - 1);
    size_t end = std::min(position + 2 * kUtf8Piece, limit);
    if (end < limit) end = utf8_piece_end(window, end);
    if (offset + end > validated_) validate_to(window, offset, offset + end);
    return end >= limit ? SIZE_MAX : end - kUtf8Piece;
  }

  [[noreturn]] void fail_utf8(size_t offset_of_bad) {
    if (whole_text_ == nullptr) throw FaultInWindows{};
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X",
                  static_cast<unsigned char>((*whole_text_)[offset_of_bad]));
    throw ReadError(name_ + ": line " +
                    std::to_string(line_number_at(*whole_text_, offset_of_bad)) +
                    ": the text is not valid UTF-8 (byte " + byte + ")");
  }

  // Invalid UTF-8 anywhere in the file is reported before any other fault.
  void validate_whole_text() {
    if (whole_text_ == nullptr) throw FaultInWindows{};
    validated_ = 0;
    validate_to(*whole_text_, 0, whole_text_->size());
  }
  [[noreturn]] void fail_at(size_t offset, const std::string& what) {
    validate_whole_text();
    throw ReadError(name_ + ": line " + std::to_string(line_number_at(*whole_text_, offset)) +
                    ": " + what);
  }
  [[noreturn]] void fail(const std::string& what) {
    validate_whole_text();
    throw ReadError(name_ + ": " + what);
  }

  const std::string& name_;
  const size_t text_size_;
  const std::string_view* whole_text_;
  std::vector<ColumnName> names_;
  std::vector<ColumnBuilder> columns_;
  size_t data_start_ = 0;
  size_t validated_ = 0;
  size_t max_rows_ = 0;
  size_t rows_ = 0;
};

Table read_whole_text(std::string_view text, const std::string& name) {
  WholeTextWindows windows(text, 0);
  return CsvTableReader(name, text.size(), &text).read(windows, [text](size_t start) {
    return std::make_unique<WholeTextWindows>(text, start);
  });
}

// A regular file read window by window; nothing when the file is something else or cannot
// be opened, or on a fault in its text: the caller then reads it as a whole.
std::optional<Table> read_file_in_windows(const std::filesystem::path& path,
                                          const std::string& name, size_t window_bytes) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
    return std::nullopt;
  try {
    const auto size = static_cast<size_t>(info.st_size);
    FileWindows windows(fd.get(), name, size, 0, window_bytes);
    return CsvTableReader(name, size, nullptr).read(windows, [&](size_t start) {
      return std::make_unique<FileWindows>(fd.get(), name, size, start, window_bytes);
    });
  } catch (const FaultInWindows&) {
    return std::nullopt;
  }
}

}  // namespace

Table read_csv_text(std::string_view text, const std::string& source_name) {
  try {
    return read_whole_text(text, source_name);
  } catch (const std::bad_alloc&) {
    throw ReadError(source_name + ": there is not enough memory to read the file");
  }
}

Table read_csv_file_in_windows(const std::filesystem::path& path, size_t window_bytes) {
  const std::string name = file_display_name(path);
  try {
    if (auto table = read_file_in_windows(path, name, window_bytes)) return std::move(*table);
  } catch (const std::bad_alloc&) {
    throw ReadError(name + ": there is not enough memory to read the file");
  }
  const FileBytes file(path);
  return read_csv_text(file.bytes(), file.name());
}

Table read_csv_file(const std::filesystem::path& path) {
  return read_csv_file_in_windows(path, kFileWindow);
}

}  // namespace trelmor
