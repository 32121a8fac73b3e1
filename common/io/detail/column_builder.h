#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/table/column.h"
#include "common/table/text_dictionary.h"

namespace trelmor {

// Builds one column of a table being read, cell by cell, in the narrowest of these storages:
// nothing present yet (finishes as float64, all missing), int64 while every number is whole,
// float64 once a fractional one arrives, text from the first text on. Texts are interned in
// the column's own dictionary, so only distinct texts are kept.
//
// When a text arrives after numbers, the rows that held numbers become text too. Their text
// is unknown to the builder: a reader that still has the source should hand each one in with
// set_number_text (rows where held_number_before_text is true); any left unset are written
// from the number (whole numbers in decimal, others in the shortest exact form). Numbers
// appended to a text column are written the same way.
class ColumnBuilder {
 public:
  // Room for this many rows in all; a large column of mostly distinct texts also gets room
  // in its dictionary.
  void reserve(size_t rows);

  void append_missing() {
    missing_.push_back(1);
    if (kind_ != Kind::Empty) append_placeholder();
  }
  void append_int64(int64_t value) {
    if (kind_ != Kind::Int64) return append_int64_elsewhere(value);
    ints_.push_back(value);
    missing_.push_back(0);
  }
  // NaN is missing.
  void append_float64(double value) {
    if (kind_ != Kind::Float64 || std::isnan(value)) return append_float64_elsewhere(value);
    doubles_.push_back(value);
    missing_.push_back(0);
  }
  void append_text(std::string_view text);
  // Like append_text, but the text is looked up in the dictionary together with others at
  // the next flush_texts() or finish(), which overlaps their memory fetches: much quicker
  // for columns of many distinct texts. `text` must stay valid until then.
  void append_text_later(std::string_view text) {
    if (kind_ != Kind::Text || later_texts_.size() + 1 >= kLaterBatch)
      return append_text_later_slow(text);
    if (later_texts_.empty() && dictionary_->size() < kSmallDictionary) {
      // Small enough to stay in cache: nothing to gain from waiting. A column sorted by it
      // (the dates of a sales export) mostly repeats the row before.
      if (repeated_code_ >= dictionary_->size() ||
          !same_text(dictionary_->at(repeated_code_), text))
        repeated_code_ = dictionary_->intern(text);
      codes_.push_back(repeated_code_);
      missing_.push_back(0);
      return;
    }
    later_texts_.push_back(text);
    later_rows_.push_back(codes_.size());
    codes_.push_back(0);
    missing_.push_back(0);
  }
  void flush_texts();

  size_t size() const { return missing_.size(); }
  bool is_text() const { return kind_ == Kind::Text; }

  // Rows before this one may have held numbers before the column turned to text (0 if none).
  size_t first_text_row() const { return first_text_row_; }
  bool held_number_before_text(size_t row) const {
    return row < first_text_row_ && missing_[row] == 0;
  }
  void set_number_text(size_t row, std::string_view text);

  // Takes the column as text from its first row on, for rows that follow a text read earlier.
  // Only for a builder without rows.
  void start_as_text();
  // Whether rows hold numbers that a text column holds as their texts: a numeric column, or
  // one that turned to text after numbers.
  bool holds_numbers() const {
    return kind_ == Kind::Int64 || kind_ == Kind::Float64 || first_text_row_ > 0;
  }
  // Appends the rows of `part`, which were read after this builder's rows into a builder of
  // their own, with the same result as appending them here one by one. `part` is left without
  // rows but keeps its storage, to take the rows of another part without asking the system
  // for fresh memory. A text column cannot take numbers without their texts: when this column
  // is text, `part` must not hold_numbers().
  void append_rows_of(ColumnBuilder& part);

  // The finished column; the builder is empty afterwards.
  Column finish();

 private:
  enum class Kind : uint8_t { Empty, Int64, Float64, Text };
  static constexpr size_t kLaterBatch = 64;
  static constexpr size_t kSmallDictionary = 4096;

  // Rows to make room for in a storage taken on now.
  size_t rows_to_hold() const { return std::max(planned_rows_, missing_.size()); }
  void append_placeholder();
  void append_int64_elsewhere(int64_t value);
  void append_float64_elsewhere(double value);
  void append_text_later_slow(std::string_view text);
  void become_int64();
  void become_float64();
  void become_text();
  void clear_keeping_storage();
  void append_missing_rows(size_t count);
  void append_numbers_of(const ColumnBuilder& part, size_t end, Kind part_kind);
  void append_texts_of(const ColumnBuilder& part, size_t begin);
  void intern_number_text(std::string_view text);
  std::shared_ptr<TextDictionary> renumber_in_row_order();

  Kind kind_ = Kind::Empty;
  std::vector<uint8_t> missing_;
  std::vector<int64_t> ints_;    // Int64; kept for the number rows after a turn to text
  std::vector<double> doubles_;  // Float64; likewise
  std::vector<uint32_t> codes_;  // Text
  std::shared_ptr<TextDictionary> dictionary_;
  std::vector<std::string_view> later_texts_;
  std::vector<size_t> later_rows_;
  std::vector<uint32_t> later_codes_;
  Kind numbers_kind_ = Kind::Empty;  // what the rows before first_text_row_ held
  size_t first_text_row_ = 0;
  size_t planned_rows_ = 0;     // as asked for by reserve()
  uint32_t repeated_code_ = 0;  // the code last interned at once; checked by its text
};

}  // namespace trelmor
