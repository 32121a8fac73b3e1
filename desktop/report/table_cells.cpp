/*
 * Writes a table's cells into a sheet and measures them on the way, so that column widths can be
 * chosen afterwards. write_table_rows gives each column one CellSink, which picks the writer call
 * and the format for a value and remembers the longest text; the rows are then walked across the
 * sinks. check_fits_in_sheet belongs before that walk, because row and column numbers are narrowed
 * to 32 and 16 bits without a check of their own.
 */
#include "desktop/report/table_cells.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "desktop/report/cell_measures.h"
#include "desktop/report/report_error.h"
#include "desktop/report/sheet_names.h"

namespace trelmor::report {

namespace {

// Writes the cells of one column, tracking the longest text length.
class CellSink {
 public:
  CellSink(SheetWriter& writer, const Column& column, uint16_t col, uint32_t first_row,
           const DataCellFormats& formats)
      : writer_(writer), column_(column), col_(col), first_row_(first_row), formats_(formats) {}

  size_t longest() const { return longest_; }

  void write(size_t row) {
    // Mixed cells carry their own missing state and go through cell(); for the other types the
    // missing mask is asked before the typed value is read.
    if (column_.type() == ColumnType::Mixed) return cell(row, column_.mixed_cells()[row]);
    if (column_.is_missing(row)) return missing(row);
    switch (column_.type()) {
      case ColumnType::Int64: return whole(row, column_.int64_values()[row]);
      case ColumnType::Float64: return fractional(row, column_.float64_values()[row]);
      case ColumnType::Bool: return boolean(row, column_.bool_values()[row] != 0);
      case ColumnType::Text: return text(row, column_.text_at(row));
      case ColumnType::DateTime: return datetime(row, column_.datetime_at(row));
      case ColumnType::Mixed: break;
    }
  }

 private:
  void missing(size_t row) {
    // With format_missing off nothing is written, yet the length below still counts towards the
    // column's longest.
    if (formats_.format_missing) writer_.blank(at(row), col_, formats_.two_decimals);
    note(kMissingNumberLength);
  }
  void whole(size_t row, int64_t value) {
    write_number(row, static_cast<double>(value));
    note(whole_number_length(value));
  }
  void fractional(size_t row, double value) {
    // A NaN that the missing mask does not flag is still treated as missing, as a workbook cell
    // cannot hold it as a number.
    if (std::isnan(value)) return missing(row);
    if (std::isinf(value))
      writer_.text(at(row), col_, value < 0 ? "-inf" : "inf", formats_.general);
    else
      write_number(row, value);
    note(fractional_number_length(value));
  }
  void boolean(size_t row, bool value) {
    writer_.boolean(at(row), col_, value, formats_.general);
    note(true_false_length(value));
  }
  void text(size_t row, std::string_view value) {
    writer_.text(at(row), col_, value, formats_.general);
    // Counted in code points, not bytes: "Дата" takes 8 bytes of UTF-8 but counts as 4.
    note(code_point_count(value));
  }
  void datetime(size_t row, DateTime value) {
    // Without a serial number the value goes out through text(), which notes the length of the ISO
    // text itself.
    if (const std::optional<double> serial = workbook_serial(value)) {
      writer_.number(at(row), col_, *serial, formats_.datetime);
      note(kDateTimeLength);
    } else {
      text(row, format_iso_seconds(value));
    }
  }
  void cell(size_t row, const Cell& value) {
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // The types are compared exactly, so a bool is not taken for a number; the last branch
          // hands whatever is left to datetime().
          if constexpr (std::is_same_v<V, std::monostate>)
            missing(row);
          else if constexpr (std::is_same_v<V, int64_t>)
            whole(row, v);
          else if constexpr (std::is_same_v<V, double>)
            fractional(row, v);
          else if constexpr (std::is_same_v<V, bool>)
            boolean(row, v);
          else if constexpr (std::is_same_v<V, std::string>)
            text(row, v);
          else
            datetime(row, v);
        },
        value);
  }

  // With first_row 3, table row 0 goes to row 3, which is the sheet's row 4.
  uint32_t at(size_t row) const { return first_row_ + static_cast<uint32_t>(row); }
  void note(size_t length) { longest_ = std::max(longest_, length); }
  void write_number(size_t row, double value) {
    const bool thousands = number_format_for(value) == NumberFormat::Thousands;
    writer_.number(at(row), col_, value, thousands ? formats_.thousands : formats_.two_decimals);
  }

  SheetWriter& writer_;
  const Column& column_;
  uint16_t col_;
  uint32_t first_row_;
  const DataCellFormats& formats_;
  size_t longest_ = 0;
};

}  // namespace

std::vector<size_t> write_table_rows(SheetWriter& writer, const Table& table, uint32_t first_row,
                                     const DataCellFormats& formats) {
  std::vector<CellSink> sinks;
  sinks.reserve(table.column_count());
  for (size_t c = 0; c < table.column_count(); ++c)
    sinks.emplace_back(writer, table.column(c), static_cast<uint16_t>(c), first_row, formats);
  // Rows form the outer loop because a streamed sheet refuses cells of an earlier row; going
  // column by column would fail at the second column of a table with several rows.
  for (size_t r = 0; r < table.row_count(); ++r)
    for (CellSink& sink : sinks) sink.write(r);
  std::vector<size_t> longest;
  for (const CellSink& sink : sinks) longest.push_back(sink.longest());
  return longest;
}

void check_fits_in_sheet(const std::string& result_name, const Table& table, uint32_t first_row) {
  constexpr size_t kSheetRows = 1'048'576;
  constexpr size_t kSheetColumns = 16'384;
  // With first_row 3 the limit is 1,048,576 - 3 = 1,048,573 rows, and a table of exactly that many
  // passes.
  if (table.row_count() > kSheetRows - first_row)
    throw ReportError(ReportFailure::Other,
                      "the table \"" + result_name + "\" has " + std::to_string(table.row_count()) +
                          " rows; a sheet holds " + std::to_string(kSheetRows - first_row) +
                          " below its headings");
  if (table.column_count() > kSheetColumns)
    throw ReportError(ReportFailure::Other, "the table \"" + result_name + "\" has " +
                                                std::to_string(table.column_count()) +
                                                " columns; a sheet holds " +
                                                std::to_string(kSheetColumns));
}

size_t write_column_name(SheetWriter& writer, uint32_t row, uint16_t col, const ColumnName& name,
                         lxw_format* format) {
  // A number that is not finite cannot be stored as a numeric cell, so such a name falls back to
  // its text.
  if (name.number && std::isfinite(*name.number))
    writer.number(row, col, *name.number, format);
  else
    writer.text(row, col, name.text, format);
  return column_name_length(name);
}

}  // namespace trelmor::report
