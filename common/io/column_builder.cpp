#include "common/io/detail/column_builder.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "common/memory/huge_pages.h"

namespace trelmor {

namespace {

// Marks a row that held a number and whose text has not been given yet.
constexpr uint32_t kNumberPending = UINT32_MAX;

template <typename Number>
std::string_view number_text(Number value, char (&buf)[32]) {
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return {buf, static_cast<size_t>(res.ptr - buf)};
}

}  // namespace

void ColumnBuilder::reserve(size_t rows) {
  planned_rows_ = std::max(planned_rows_, rows);
  reserve_on_huge_pages(missing_, rows);
  switch (kind_) {
    case Kind::Empty: break;
    case Kind::Int64: reserve_on_huge_pages(ints_, rows); break;
    case Kind::Float64: reserve_on_huge_pages(doubles_, rows); break;
    case Kind::Text: {
      reserve_on_huge_pages(codes_, rows);
      // A column of mostly distinct texts (order numbers, time stamps) will intern about as
      // many texts as it has rows; moving that list as it doubles would cost more than it holds.
      flush_texts();
      const size_t seen = size();
      if (seen > 0 && dictionary_->size() * 2 > seen) {
        const double distinct_share =
            static_cast<double>(dictionary_->size()) / static_cast<double>(seen);
        dictionary_->reserve(static_cast<size_t>(static_cast<double>(rows) * distinct_share));
      }
      break;
    }
  }
}

void ColumnBuilder::append_placeholder() {
  switch (kind_) {
    case Kind::Empty: break;
    case Kind::Int64: ints_.push_back(0); break;
    case Kind::Float64: doubles_.push_back(std::nan("")); break;
    case Kind::Text: codes_.push_back(0); break;
  }
}

void ColumnBuilder::append_int64_elsewhere(int64_t value) {
  switch (kind_) {
    case Kind::Empty:
      become_int64();
      ints_.push_back(value);
      break;
    case Kind::Int64: ints_.push_back(value); break;
    case Kind::Float64: doubles_.push_back(static_cast<double>(value)); break;
    case Kind::Text: {
      char buf[32];
      intern_number_text(number_text(value, buf));
      break;
    }
  }
  missing_.push_back(0);
}

void ColumnBuilder::append_float64_elsewhere(double value) {
  if (std::isnan(value)) return append_missing();
  switch (kind_) {
    case Kind::Empty:
    case Kind::Int64:
      become_float64();
      doubles_.push_back(value);
      break;
    case Kind::Float64: doubles_.push_back(value); break;
    case Kind::Text: {
      char buf[32];
      intern_number_text(number_text(value, buf));
      break;
    }
  }
  missing_.push_back(0);
}

void ColumnBuilder::intern_number_text(std::string_view text) {
  flush_texts();  // keeps codes numbered in row order
  codes_.push_back(dictionary_->intern(text));
}

void ColumnBuilder::append_text(std::string_view text) {
  if (kind_ != Kind::Text) become_text();
  flush_texts();  // keeps codes numbered in row order
  codes_.push_back(dictionary_->intern(text));
  missing_.push_back(0);
}

void ColumnBuilder::append_text_later_slow(std::string_view text) {
  if (kind_ != Kind::Text) become_text();
  later_texts_.push_back(text);
  later_rows_.push_back(codes_.size());
  codes_.push_back(0);
  missing_.push_back(0);
  if (later_texts_.size() >= kLaterBatch) flush_texts();
}

void ColumnBuilder::flush_texts() {
  if (later_texts_.empty()) return;
  later_codes_.resize(later_texts_.size());
  dictionary_->intern_all(later_texts_, later_codes_);
  for (size_t k = 0; k < later_rows_.size(); ++k) codes_[later_rows_[k]] = later_codes_[k];
  later_texts_.clear();
  later_rows_.clear();
}

void ColumnBuilder::become_int64() {
  reserve_on_huge_pages(ints_, rows_to_hold());
  ints_.resize(missing_.size(), 0);
  kind_ = Kind::Int64;
}

void ColumnBuilder::become_float64() {
  // Empty until now: the numbers so far are whole or none.
  reserve_on_huge_pages(doubles_, rows_to_hold());
  doubles_.assign(missing_.size(), std::nan(""));
  if (kind_ == Kind::Int64)
    for (size_t i = 0; i < ints_.size(); ++i)
      if (!missing_[i]) doubles_[i] = static_cast<double>(ints_[i]);
  ints_ = {};
  kind_ = Kind::Float64;
}

void ColumnBuilder::become_text() {
  const size_t rows = missing_.size();
  reserve_on_huge_pages(codes_, rows_to_hold());
  codes_.resize(rows, 0);
  if (kind_ != Kind::Empty) {
    numbers_kind_ = kind_;
    first_text_row_ = rows;
    for (size_t i = 0; i < rows; ++i)
      if (!missing_[i]) codes_[i] = kNumberPending;
  }
  if (dictionary_ != nullptr && dictionary_.use_count() == 1)
    dictionary_->clear();  // kept by clear_keeping_storage
  else
    dictionary_ = std::make_shared<TextDictionary>();
  kind_ = Kind::Text;
}

void ColumnBuilder::set_number_text(size_t row, std::string_view text) {
  if (!held_number_before_text(row)) throw std::logic_error("row did not hold a number");
  codes_[row] = dictionary_->intern(text);
}

void ColumnBuilder::start_as_text() {
  if (size() != 0 || kind_ != Kind::Empty) throw std::logic_error("column already has rows");
  become_text();
}

void ColumnBuilder::append_rows_of(ColumnBuilder& part) {
  part.flush_texts();
  flush_texts();
  switch (part.kind_) {
    case Kind::Empty: append_missing_rows(part.size()); break;
    case Kind::Int64:
    case Kind::Float64:
      if (kind_ == Kind::Text) throw std::logic_error("numbers without their texts");
      append_numbers_of(part, part.size(), part.kind_);
      break;
    case Kind::Text: {
      const size_t turn = part.first_text_row_;
      if (turn > 0) {
        if (kind_ == Kind::Text) throw std::logic_error("numbers without their texts");
        append_numbers_of(part, turn, part.numbers_kind_);
      }
      if (kind_ != Kind::Text) become_text();
      append_texts_of(part, turn);
      break;
    }
  }
  part.clear_keeping_storage();
}

void ColumnBuilder::clear_keeping_storage() {
  kind_ = Kind::Empty;
  numbers_kind_ = Kind::Empty;
  first_text_row_ = 0;
  planned_rows_ = 0;
  missing_.clear();
  ints_.clear();
  doubles_.clear();
  codes_.clear();
  later_texts_.clear();
  later_rows_.clear();
  // The dictionary stays for become_text to empty.
}

void ColumnBuilder::append_missing_rows(size_t count) {
  missing_.insert(missing_.end(), count, 1);
  switch (kind_) {
    case Kind::Empty: break;
    case Kind::Int64: ints_.insert(ints_.end(), count, 0); break;
    case Kind::Float64: doubles_.insert(doubles_.end(), count, std::nan("")); break;
    case Kind::Text: codes_.insert(codes_.end(), count, 0); break;
  }
}

// The rows before `end` of `part`, which hold numbers of `part_kind` or are missing. Their
// placeholders are those the rows would have had here: 0 for int64, NaN for float64.
void ColumnBuilder::append_numbers_of(const ColumnBuilder& part, size_t end, Kind part_kind) {
  if (kind_ == Kind::Empty) {
    if (part_kind == Kind::Int64)
      become_int64();
    else
      become_float64();
  } else if (kind_ == Kind::Int64 && part_kind == Kind::Float64) {
    become_float64();
  }
  const auto rows_end = static_cast<std::ptrdiff_t>(end);
  missing_.insert(missing_.end(), part.missing_.begin(), part.missing_.begin() + rows_end);
  if (kind_ == Kind::Int64) {
    ints_.insert(ints_.end(), part.ints_.begin(), part.ints_.begin() + rows_end);
  } else if (part_kind == Kind::Float64) {
    doubles_.insert(doubles_.end(), part.doubles_.begin(), part.doubles_.begin() + rows_end);
  } else {
    const size_t first = doubles_.size();
    doubles_.resize(first + end);
    for (size_t r = 0; r < end; ++r)
      doubles_[first + r] = part.missing_[r] ? std::nan("") : static_cast<double>(part.ints_[r]);
  }
}

// The rows from `begin` on of the text column `part`. Its dictionary numbers its texts in the
// order they first appear in those rows, so interning them in code order keeps this one's
// dictionary in order of first appearance too.
void ColumnBuilder::append_texts_of(const ColumnBuilder& part, size_t begin) {
  // The list of codes waiting to be interned is empty and free to use.
  std::vector<uint32_t>& codes = later_codes_;
  codes.resize(part.dictionary_->size());
  dictionary_->intern_all_of(*part.dictionary_, codes);
  const size_t end = part.size();
  const auto rows_begin = static_cast<std::ptrdiff_t>(begin);
  missing_.insert(missing_.end(), part.missing_.begin() + rows_begin, part.missing_.end());
  const size_t first = codes_.size();
  codes_.resize(first + (end - begin));
  for (size_t r = begin; r < end; ++r)
    codes_[first + r - begin] = part.missing_[r] ? 0 : codes[part.codes_[r]];
}

// Texts handed in after the turn were interned after later rows' texts; a fresh dictionary
// in row order numbers codes by first appearance, as for a column that was text all along.
std::shared_ptr<TextDictionary> ColumnBuilder::renumber_in_row_order() {
  char buf[32];
  for (size_t i = 0; i < first_text_row_; ++i) {
    if (codes_[i] != kNumberPending) continue;
    const std::string_view text =
        numbers_kind_ == Kind::Int64 ? number_text(ints_[i], buf) : number_text(doubles_[i], buf);
    codes_[i] = dictionary_->intern(text);
  }
  ints_ = {};
  doubles_ = {};
  auto ordered = std::make_shared<TextDictionary>();
  std::vector<uint32_t> renumbered(dictionary_->size(), kNumberPending);
  for (size_t i = 0; i < codes_.size(); ++i) {
    if (missing_[i]) continue;
    uint32_t& code = renumbered[codes_[i]];
    if (code == kNumberPending) code = ordered->intern(dictionary_->at(codes_[i]));
    codes_[i] = code;
  }
  return ordered;
}

Column ColumnBuilder::finish() {
  flush_texts();
  Column column;
  switch (kind_) {
    case Kind::Empty: column = Column::all_missing(missing_.size(), ColumnType::Float64); break;
    case Kind::Int64: column = Column::int64s(std::move(ints_), std::move(missing_)); break;
    case Kind::Float64: column = Column::float64s(std::move(doubles_), std::move(missing_)); break;
    case Kind::Text: {
      auto dictionary = first_text_row_ > 0 ? renumber_in_row_order() : std::move(dictionary_);
      column = Column::texts(std::move(codes_), std::move(dictionary), std::move(missing_));
      break;
    }
  }
  *this = ColumnBuilder();
  return column;
}

}  // namespace trelmor
