#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/dates/datetime.h"
#include "common/table/text_dictionary.h"

namespace trelmor {

// One cell as a value; std::monostate is a missing cell.
using Cell = std::variant<std::monostate, int64_t, double, bool, std::string, DateTime>;

enum class ColumnType : uint8_t { Int64, Float64, Bool, Text, DateTime, Mixed };

// Short storage names, as shown to users ("int64", "float64", "bool", "text", "datetime", "mixed").
std::string_view column_type_name(ColumnType type);

inline bool is_missing_cell(const Cell& c) { return std::holds_alternative<std::monostate>(c); }

// Total order over cells used for sorting and grouping: numbers (whole, fractional and
// true/false compared by value) < date-times < texts (byte order, which for UTF-8 is code
// point order); missing after everything. Returns <0, 0 or >0.
int compare_cells(const Cell& a, const Cell& b);

// A typed column with a missing mask. Missing cells hold a neutral placeholder in the
// value vector (0, NaN, code 0) and are told apart only by the mask. A fractional value of
// NaN is always missing.
class Column {
 public:
  Column() = default;

  static Column int64s(std::vector<int64_t> values, std::vector<uint8_t> missing = {});
  // NaN values become missing.
  static Column float64s(std::vector<double> values);
  // Rows marked in `missing` (of the same length, or empty for none) become missing too.
  static Column float64s(std::vector<double> values, std::vector<uint8_t> missing);
  static Column bools(std::vector<uint8_t> values, std::vector<uint8_t> missing = {});
  static Column datetimes(std::vector<int64_t> micros, std::vector<uint8_t> missing = {});
  static Column texts(std::vector<uint32_t> codes, std::shared_ptr<const TextDictionary> dictionary,
                      std::vector<uint8_t> missing = {});
  static Column texts(const std::vector<std::optional<std::string>>& values);
  static Column mixed(std::vector<Cell> cells);
  static Column all_missing(size_t rows, ColumnType type = ColumnType::Float64);
  // Picks the narrowest storage that holds every cell: int64 when all present cells are whole
  // numbers, float64 when all are numbers, bool, text, datetime when all are of that kind,
  // mixed otherwise; a column with no present cell is float64.
  static Column from_cells(const std::vector<Cell>& cells);

  ColumnType type() const { return type_; }
  size_t size() const { return missing_.size(); }
  bool is_missing(size_t row) const { return missing_[row] != 0; }
  size_t missing_count() const;
  const std::vector<uint8_t>& missing_mask() const { return missing_; }
  // Whole or fractional numbers.
  bool is_number() const { return type_ == ColumnType::Int64 || type_ == ColumnType::Float64; }

  // Typed storage; each throws std::logic_error when called on another type.
  const std::vector<int64_t>& int64_values() const;  // Int64, and DateTime as micros
  const std::vector<double>& float64_values() const;
  const std::vector<uint8_t>& bool_values() const;
  const std::vector<uint32_t>& text_codes() const;
  const TextDictionary& dictionary() const;
  const std::shared_ptr<const TextDictionary>& shared_dictionary() const { return dictionary_; }
  const std::vector<Cell>& mixed_cells() const;

  std::string_view text_at(size_t row) const { return dictionary_->at(codes_[row]); }
  DateTime datetime_at(size_t row) const { return DateTime{ints_[row]}; }

  Cell cell(size_t row) const;
  // The value of a whole, fractional or true/false cell (also inside a mixed column);
  // NaN when missing or not a number.
  double number_at(size_t row) const;

  // Writes one cell, widening the storage when the value does not fit it
  // (int64 -> float64 for a fractional number, anything -> mixed for another kind).
  void set_cell(size_t row, const Cell& value);
  void set_missing(size_t row) { set_cell(row, Cell{}); }

  // The rows at the given positions, in that order (positions may repeat).
  Column take(std::span<const uint32_t> rows) const;
  // Arrays that one column hands to the next when reordering the columns of a table:
  // each column's old storage serves the next column of its kind, so only the first column
  // of a kind needs new memory.
  struct RowScratch {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> ints;
    std::vector<double> doubles;
    std::vector<uint32_t> codes;
    std::vector<Cell> cells;
  };
  // Becomes take(rows), its old arrays going to `scratch` and its new ones taken from there.
  void take_in_place(std::span<const uint32_t> rows, RowScratch& scratch);
  // Whole numbers and true/false as fractional numbers; other types throw std::logic_error.
  Column to_float64() const;

 private:
  void convert_to_mixed();
  void require(ColumnType t, const char* what) const;

  ColumnType type_ = ColumnType::Float64;
  std::vector<uint8_t> missing_;
  std::vector<int64_t> ints_;                         // Int64, DateTime
  std::vector<double> doubles_;                       // Float64
  std::vector<uint8_t> bools_;                        // Bool
  std::vector<uint32_t> codes_;                       // Text
  std::shared_ptr<const TextDictionary> dictionary_;  // Text; shared between copies
  std::vector<Cell> cells_;                           // Mixed
};

}  // namespace trelmor
