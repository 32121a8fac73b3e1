#include "common/table/table.h"
#include "common/text/message_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <utility>

namespace trelmor {

ColumnName ColumnName::numeric(double value) {
  ColumnName n;
  n.number = value;
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15) {
    n.text = std::to_string(static_cast<int64_t>(value));
  } else {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    n.text.assign(buf, res.ptr);
  }
  return n;
}

std::vector<std::string> Table::name_texts() const {
  std::vector<std::string> out;
  out.reserve(names_.size());
  for (const auto& n : names_) out.push_back(n.text);
  return out;
}

std::optional<size_t> Table::index_of(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i].text == name) return i;
  return std::nullopt;
}

const Column& Table::column(std::string_view name) const {
  auto idx = index_of(name);
  if (!idx) throw TableError("no column named " + quoted_name(name));
  return *columns_[*idx];
}

Column& Table::mutable_column(size_t index) {
  auto& ptr = columns_.at(index);
  if (ptr.use_count() > 1) ptr = std::make_shared<Column>(*ptr);
  return *ptr;
}

Column& Table::mutable_column(std::string_view name) {
  auto idx = index_of(name);
  if (!idx) throw TableError("no column named " + quoted_name(name));
  return mutable_column(*idx);
}

void Table::set_column(const ColumnName& name, Column column) {
  auto idx = index_of(name.text);
  const bool only_column = columns_.empty() || (columns_.size() == 1 && idx);
  if (!only_column && column.size() != rows_)
    throw TableError("column " + quoted_name(name.text) + " has " + std::to_string(column.size()) +
                     " rows, the table has " + std::to_string(rows_));
  rows_ = column.size();
  auto ptr = std::make_shared<Column>(std::move(column));
  if (idx) {
    columns_[*idx] = std::move(ptr);
    names_[*idx] = name;
  } else {
    columns_.push_back(std::move(ptr));
    names_.push_back(name);
  }
}

void Table::rename_column(size_t index, ColumnName name) { names_.at(index) = std::move(name); }

namespace {

// The column already made for `source` when it was met earlier under another name.
std::shared_ptr<Column> made_before(
    const std::vector<std::pair<const Column*, std::shared_ptr<Column>>>& made,
    const Column* source) {
  for (const auto& [before, after] : made)
    if (before == source) return after;
  return nullptr;
}

// Column types by the array that holds their values: the spare arrays of take_in_place.
int storage_kind(ColumnType type) {
  switch (type) {
    case ColumnType::Int64:
    case ColumnType::DateTime: return 0;
    case ColumnType::Float64: return 1;
    case ColumnType::Text: return 2;
    case ColumnType::Mixed: return 3;
    case ColumnType::Bool: return 4;
  }
  return 5;
}

void release_spare_of_kind(Column::RowScratch& scratch, int kind) {
  switch (kind) {
    case 0: std::vector<int64_t>().swap(scratch.ints); break;
    case 1: std::vector<double>().swap(scratch.doubles); break;
    case 2: std::vector<uint32_t>().swap(scratch.codes); break;
    case 3: std::vector<Cell>().swap(scratch.cells); break;
    default: break;  // true/false values share the byte array of the missing masks
  }
}

}  // namespace

void Table::share_column(const ColumnName& name, std::string_view source) {
  const auto from = index_of(source);
  if (!from) throw TableError("no column named " + quoted_name(source));
  std::shared_ptr<Column> shared = columns_[*from];
  if (const auto idx = index_of(name.text)) {
    columns_[*idx] = std::move(shared);
    names_[*idx] = name;
  } else {
    columns_.push_back(std::move(shared));
    names_.push_back(name);
  }
}

Table Table::take_rows(std::span<const uint32_t> rows) const {
  Table out;
  out.rows_ = rows.size();
  out.names_ = names_;
  out.columns_.reserve(columns_.size());
  std::vector<std::pair<const Column*, std::shared_ptr<Column>>> made;
  for (const auto& c : columns_) {
    std::shared_ptr<Column> taken = made_before(made, c.get());
    if (!taken) {
      taken = std::make_shared<Column>(c->take(rows));
      made.emplace_back(c.get(), taken);
    }
    out.columns_.push_back(std::move(taken));
  }
  return out;
}

void Table::permute_rows(std::span<const uint32_t> order, size_t keep) {
  if (order.size() != rows_ || keep > rows_)
    throw TableError("the row order does not fit the table's " + std::to_string(rows_) + " rows");
  // Checked before any column changes, so a bad order leaves the table as it was.
  std::vector<uint64_t> bits((rows_ + 63) / 64, 0);
  auto marked = [&bits](size_t r) { return (bits[r / 64] >> (r % 64)) & 1; };
  for (uint32_t r : order) {
    if (r >= rows_ || marked(r))
      throw TableError("the row order is not a permutation of the table's rows");
    bits[r / 64] |= uint64_t{1} << (r % 64);
  }
  const std::span<const uint32_t> kept = order.first(keep);
  // Columns are reordered kind of storage by kind, and each kind's spare array is let go after
  // its last column: beside the table lies the spare array of one kind at a time, not one of
  // every kind (at ten million rows, some 130 MB less at the peak of a run).
  std::vector<size_t> in_turn(columns_.size());
  std::iota(in_turn.begin(), in_turn.end(), size_t{0});
  std::stable_sort(in_turn.begin(), in_turn.end(), [this](size_t a, size_t b) {
    return storage_kind(columns_[a]->type()) < storage_kind(columns_[b]->type());
  });
  Column::RowScratch scratch;
  std::vector<std::pair<const Column*, std::shared_ptr<Column>>> made;
  for (size_t n = 0; n < in_turn.size(); ++n) {
    std::shared_ptr<Column>& c = columns_[in_turn[n]];
    const int kind = storage_kind(c->type());
    const Column* before = c.get();
    if (std::shared_ptr<Column> again = made_before(made, before)) {
      c = std::move(again);  // the same column under another name: reordered once
    } else {
      // Held elsewhere than under this table's names: that holder keeps its rows.
      const auto names_here = std::count(columns_.begin(), columns_.end(), c);
      if (c.use_count() > names_here)
        c = std::make_shared<Column>(c->take(kept));
      else
        c->take_in_place(kept, scratch);
      made.emplace_back(before, c);
    }
    const bool kind_done =
        n + 1 == in_turn.size() || storage_kind(columns_[in_turn[n + 1]]->type()) != kind;
    if (kind_done) release_spare_of_kind(scratch, kind);
  }
  rows_ = keep;
}

Table Table::filter_rows(const std::vector<uint8_t>& keep) const {
  if (keep.size() != rows_) throw TableError("row mask length differs from the table's row count");
  std::vector<uint32_t> rows;
  // Sized for the kept rows, not for the whole table: a narrow filter of millions of rows
  // would otherwise hold four bytes for each row it drops.
  rows.reserve(rows_ - static_cast<size_t>(std::count(keep.begin(), keep.end(), uint8_t{0})));
  for (size_t i = 0; i < keep.size(); ++i)
    if (keep[i]) rows.push_back(static_cast<uint32_t>(i));
  return take_rows(rows);
}

Table Table::select_columns(const std::vector<std::string>& names) const {
  Table out;
  out.rows_ = rows_;
  for (const auto& n : names) {
    auto idx = index_of(n);
    if (!idx) throw TableError("no column named " + quoted_name(n));
    out.names_.push_back(names_[*idx]);
    out.columns_.push_back(columns_[*idx]);
  }
  return out;
}

bool Table::has_missing() const {
  for (const auto& c : columns_)
    if (c->missing_count() > 0) return true;
  return false;
}

}  // namespace trelmor
