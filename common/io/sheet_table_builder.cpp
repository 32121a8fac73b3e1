#include "common/io/detail/sheet_table_builder.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "common/io/detail/header_names.h"
#include "common/io/read_error.h"
#include "common/memory/huge_pages.h"
#include "common/parallel/worker_pool.h"
#include "common/text/missing_markers.h"

namespace trelmor {

namespace {

// Room for at least `rows` in a pending column, grown geometrically on huge pages: a sheet of
// a million rows otherwise spends more time in page faults for its fresh buffers than in
// building them.
template <typename T>
void make_room(std::vector<T>& values, size_t rows) {
  if (rows <= values.capacity()) return;
  reserve_on_huge_pages(values, std::max({rows, values.capacity() * 2, size_t{1024}}));
}

// A fresh vector of `n` copies of `value`, on huge pages when large.
template <typename T>
std::vector<T> filled_on_huge_pages(size_t n, const T& value) {
  std::vector<T> values;
  reserve_on_huge_pages(values, n);
  values.resize(n, value);
  return values;
}

}  // namespace

std::string column_letters(uint32_t column) {
  std::string letters;
  for (uint64_t n = uint64_t{column} + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

SheetTableBuilder::SheetTableBuilder(std::string source_name, uint64_t max_cells)
    : source_name_(std::move(source_name)), max_cells_(max_cells) {}

bool SheetTableBuilder::taking_header() {
  if (header_done_) return false;
  row_is_header_ = true;
  return true;
}

void SheetTableBuilder::set_header(uint32_t column, ColumnName name) {
  if (header_.size() <= column) header_.resize(column + 1);
  header_[column] = std::move(name);
  width_ = std::max<size_t>(width_, column + 1);
}

void SheetTableBuilder::put(uint32_t column, Kind kind, int64_t payload) {
  width_ = std::max<size_t>(width_, column + 1);
  if (static_cast<uint64_t>(rows_ + 1) * width_ > max_cells_)
    throw ReadError(source_name_ + ": the first worksheet is too large: more than " +
                    std::to_string(max_cells_) + " cells (rows x columns)");
  if (columns_.size() <= column) columns_.resize(column + 1);
  PendingColumn& c = columns_[column];
  if (c.kinds.capacity() <= rows_) make_room_for_row(c);
  if (c.kinds.size() < rows_) {
    c.kinds.resize(rows_, kMissing);
    c.payload.resize(rows_, 0);
  }
  if (c.kinds.size() == rows_ + 1) {
    c.kinds.back() = kind;
    c.payload.back() = payload;
  } else {
    c.kinds.push_back(kind);
    c.payload.push_back(payload);
  }
  row_has_value_ = true;
}

void SheetTableBuilder::make_room_for_row(PendingColumn& column) {
  // Once a column has many rows, the sheet's own count is believed (within the cell limit) and
  // the column grows once to it instead of step by step. A claim with no rows behind it makes
  // no room: a small file cannot make the reader hold much.
  constexpr size_t kBelieveCountFrom = size_t{1} << 16;
  size_t rows = rows_ + 1;
  if (rows > kBelieveCountFrom && expected_rows_ > rows &&
      (planned_columns_ + 1) * expected_rows_ <= max_cells_) {
    rows = expected_rows_;
    ++planned_columns_;
  }
  make_room(column.kinds, rows);
  make_room(column.payload, rows);
}

void SheetTableBuilder::expect_rows(uint32_t last_row) {
  expected_rows_ = std::min<uint64_t>(last_row, max_cells_);
}

void SheetTableBuilder::add_whole(uint32_t column, int64_t value) {
  if (taking_header()) return set_header(column, ColumnName::numeric(static_cast<double>(value)));
  put(column, kWhole, value);
}

void SheetTableBuilder::add_fraction(uint32_t column, double value) {
  if (std::isnan(value)) return;
  if (taking_header()) return set_header(column, ColumnName::numeric(value));
  put(column, kFraction, std::bit_cast<int64_t>(value));
}

void SheetTableBuilder::add_bool(uint32_t column, bool value) {
  if (taking_header()) return set_header(column, ColumnName(value ? "TRUE" : "FALSE"));
  put(column, kBool, value ? 1 : 0);
}

void SheetTableBuilder::add_text(uint32_t column, std::string_view text) {
  if (!header_done_) {
    // Header texts are names: only the empty text is no name.
    if (!text.empty() && taking_header()) set_header(column, ColumnName(text));
    return;
  }
  if (is_missing_marker(text)) return;
  put(column, kText, text_code(column, text));
}

uint32_t SheetTableBuilder::text_code(uint32_t column, std::string_view text) {
  if (columns_.size() <= column) columns_.resize(column + 1);
  auto& dictionary = columns_[column].dictionary;
  if (!dictionary) dictionary = std::make_shared<TextDictionary>();
  return dictionary->intern(text);
}

void SheetTableBuilder::add_shared_text(uint32_t column, uint32_t index, std::string_view text) {
  if (!header_done_) return add_text(column, text);
  ++shared_cells_;
  if (columns_.size() <= column) columns_.resize(column + 1);
  std::vector<uint32_t>& known = columns_[column].shared_codes;
  if (known.size() <= index) {
    // The codes kept take room in proportion to the cells read: a few cells naming strings far
    // down a long shared list must not make the reader hold much. Past that, texts are looked
    // up as any other, to the same codes.
    constexpr uint64_t kFreeEntries = uint64_t{1} << 16;
    const size_t wanted = std::max<size_t>(size_t{index} + 1, known.size() * 2);
    const uint64_t more = wanted - known.size();
    if (shared_entries_ + more > 4 * shared_cells_ + kFreeEntries) return add_text(column, text);
    shared_entries_ += more;
    known.resize(wanted, 0);
  }
  uint32_t& code = known[index];
  if (code == 0) code = is_missing_marker(text) ? kSharedMissing : text_code(column, text) + 1;
  if (code == kSharedMissing) return;
  put(column, kText, code - 1);
}

void SheetTableBuilder::add_datetime(uint32_t column, DateTime value) {
  if (taking_header()) {
    const bool midnight = floor_to_day(value) == value;
    return set_header(column,
                      ColumnName(midnight ? format_iso_date(value) : format_iso_seconds(value)));
  }
  put(column, kDate, value.micros);
}

void SheetTableBuilder::end_row() {
  if (row_is_header_)
    header_done_ = true;
  else if (row_has_value_)
    ++rows_;
  row_is_header_ = false;
  row_has_value_ = false;
}

Column SheetTableBuilder::build_column(PendingColumn& pending) const {
  // Taken over here so that the pending storage is freed column by column.
  std::vector<uint8_t> kinds = std::move(pending.kinds);
  std::vector<int64_t> payload = std::move(pending.payload);
  const std::shared_ptr<TextDictionary> dictionary = std::move(pending.dictionary);
  pending.shared_codes = {};
  const size_t n = rows_;
  make_room(kinds, n);
  make_room(payload, n);
  kinds.resize(n, kMissing);
  payload.resize(n, 0);
  uint8_t seen = 0;
  for (uint8_t k : kinds) seen |= k;

  const auto mask_from_kinds = [&kinds] {
    for (uint8_t& k : kinds) k = (k == kMissing) ? 1 : 0;
    return std::move(kinds);
  };
  switch (seen) {
    case kMissing: return Column::all_missing(n, ColumnType::Float64);
    case kWhole: return Column::int64s(std::move(payload), mask_from_kinds());
    case kDate: return Column::datetimes(std::move(payload), mask_from_kinds());
    case kWhole | kFraction:
    case kFraction: {
      std::vector<double> values = filled_on_huge_pages(n, std::nan(""));
      for (size_t i = 0; i < n; ++i) {
        if (kinds[i] == kWhole)
          values[i] = static_cast<double>(payload[i]);
        else if (kinds[i] == kFraction)
          values[i] = std::bit_cast<double>(payload[i]);
      }
      return Column::float64s(std::move(values));
    }
    case kBool: {
      std::vector<uint8_t> values;
      reserve_on_huge_pages(values, n);
      values.assign(payload.begin(), payload.end());
      return Column::bools(std::move(values), mask_from_kinds());
    }
    case kText: {
      std::vector<uint32_t> codes;
      reserve_on_huge_pages(codes, n);
      codes.assign(payload.begin(), payload.end());
      return Column::texts(std::move(codes), dictionary, mask_from_kinds());
    }
    default: break;
  }
  std::vector<Cell> cells = filled_on_huge_pages(n, Cell{});
  for (size_t i = 0; i < n; ++i) {
    switch (kinds[i]) {
      case kWhole: cells[i] = payload[i]; break;
      case kFraction: cells[i] = std::bit_cast<double>(payload[i]); break;
      case kBool: cells[i] = payload[i] != 0; break;
      case kText: cells[i] = std::string(dictionary->at(static_cast<uint32_t>(payload[i]))); break;
      case kDate: cells[i] = DateTime{payload[i]}; break;
      default: break;
    }
  }
  return Column::mixed(std::move(cells));
}

Table SheetTableBuilder::finish() {
  if (width_ == 0) throw ReadError(source_name_ + ": the first worksheet is empty");
  std::vector<std::optional<ColumnName>> header = std::move(header_);
  header.resize(width_);
  const std::vector<ColumnName> names = make_unique_column_names(header);
  columns_.resize(width_);
  // Columns are typed and packed side by side: at a million rows each takes a while.
  std::vector<std::optional<Column>> built(width_);
  for_each_index(width_, [&](size_t i) { built[i].emplace(build_column(columns_[i])); });
  columns_.clear();
  Table table;
  for (size_t i = 0; i < width_; ++i) table.set_column(names[i], std::move(*built[i]));
  return table;
}

}  // namespace trelmor
