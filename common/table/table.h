#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/table/column.h"

namespace trelmor {

// A failure of a table operation (unknown column, length mismatch), carrying its message.
class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A column's name. Most names are texts; a column named by a number (a pivot over years,
// a numeric header cell in a workbook) keeps that number too, so writers can emit it as one.
struct ColumnName {
  std::string text;
  std::optional<double> number;

  ColumnName() = default;
  ColumnName(std::string t) : text(std::move(t)) {}
  ColumnName(const char* t) : text(t) {}
  ColumnName(std::string_view t) : text(t) {}
  static ColumnName numeric(double value);
  bool operator==(const ColumnName& o) const { return text == o.text; }
};

// Column-oriented table with named, typed columns. Columns are shared between copies and
// copied only when one copy changes them, so copying a table is cheap and every copy is
// independent.
class Table {
 public:
  Table() = default;

  size_t row_count() const { return rows_; }
  size_t column_count() const { return columns_.size(); }
  bool empty() const { return columns_.empty(); }

  const std::vector<ColumnName>& names() const { return names_; }
  std::vector<std::string> name_texts() const;
  const ColumnName& name(size_t index) const { return names_.at(index); }
  std::optional<size_t> index_of(std::string_view name) const;
  bool has_column(std::string_view name) const { return index_of(name).has_value(); }

  const Column& column(size_t index) const { return *columns_.at(index); }
  // Throws TableError naming the column when it is absent.
  const Column& column(std::string_view name) const;
  // Copy on write: the returned column belongs to this table alone.
  Column& mutable_column(size_t index);
  Column& mutable_column(std::string_view name);

  // Replaces a column of the same name in its place, or appends a new one. The first
  // column fixes the row count; later ones must match it.
  void set_column(const ColumnName& name, Column column);
  // As set_column with a copy of the column named `source`, but the column is shared, not
  // copied: a later change through either name copies it first, as between table copies.
  // Throws TableError when `source` is absent.
  void share_column(const ColumnName& name, std::string_view source);
  void rename_column(size_t index, ColumnName name);

  // The rows at the given positions, in that order. Columns shared under two names stay
  // shared, gathered once.
  Table take_rows(std::span<const uint32_t> rows) const;
  // Puts the rows in the order `order` (a permutation of every row position), then keeps
  // the first `keep` of them: as take_rows(order.first(keep)), but a column that only this
  // table holds is rebuilt in the arrays that the column before it gave up, so the table
  // needs new memory for one column of each kind, not for a second copy of itself. Throws
  // TableError, changing nothing, when `order` is no permutation or `keep` exceeds it.
  void permute_rows(std::span<const uint32_t> order, size_t keep);
  // Only the rows whose mask entry is non-zero, in order.
  Table filter_rows(const std::vector<uint8_t>& keep) const;
  // The named columns, in the given order.
  Table select_columns(const std::vector<std::string>& names) const;

  // Whether any cell of any column is missing.
  bool has_missing() const;

 private:
  size_t rows_ = 0;
  std::vector<ColumnName> names_;
  std::vector<std::shared_ptr<Column>> columns_;
};

}  // namespace trelmor
