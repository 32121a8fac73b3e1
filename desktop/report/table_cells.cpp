#include "desktop/report/table_cells.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "desktop/report/cell_measures.h"
#include "desktop/report/sheet_names.h"

namespace trelmor::report {

namespace {

// Writes cells one kind at a time, tracking the longest text length.
class CellSink {
 public:
  CellSink(SheetWriter& writer, uint16_t col, uint32_t first_row, const DataCellFormats& formats)
      : writer_(writer), col_(col), first_row_(first_row), formats_(formats) {}

  size_t longest() const { return longest_; }

  void missing(size_t row) {
    if (formats_.format_missing) writer_.blank(at(row), col_, formats_.two_decimals);
    note(kMissingNumberLength);
  }
  void whole(size_t row, int64_t value) {
    write_number(row, static_cast<double>(value));
    note(whole_number_length(value));
  }
  void fractional(size_t row, double value) {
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
    note(code_point_count(value));
  }
  void datetime(size_t row, DateTime value) {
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
          if constexpr (std::is_same_v<V, std::monostate>) missing(row);
          else if constexpr (std::is_same_v<V, int64_t>) whole(row, v);
          else if constexpr (std::is_same_v<V, double>) fractional(row, v);
          else if constexpr (std::is_same_v<V, bool>) boolean(row, v);
          else if constexpr (std::is_same_v<V, std::string>) text(row, v);
          else datetime(row, v);
        },
        value);
  }

 private:
  uint32_t at(size_t row) const { return first_row_ + static_cast<uint32_t>(row); }
  void note(size_t length) { longest_ = std::max(longest_, length); }
  void write_number(size_t row, double value) {
    const bool thousands = number_format_for(value) == NumberFormat::Thousands;
    writer_.number(at(row), col_, value, thousands ? formats_.thousands : formats_.two_decimals);
  }

  SheetWriter& writer_;
  uint16_t col_;
  uint32_t first_row_;
  const DataCellFormats& formats_;
  size_t longest_ = 0;
};

}  // namespace

size_t write_table_column(SheetWriter& writer, const Column& column, uint16_t col,
                          uint32_t first_row, const DataCellFormats& formats) {
  CellSink sink(writer, col, first_row, formats);
  const size_t rows = column.size();
  switch (column.type()) {
    case ColumnType::Int64: {
      const auto& values = column.int64_values();
      for (size_t r = 0; r < rows; ++r)
        column.is_missing(r) ? sink.missing(r) : sink.whole(r, values[r]);
      break;
    }
    case ColumnType::Float64: {
      const auto& values = column.float64_values();
      for (size_t r = 0; r < rows; ++r)
        column.is_missing(r) ? sink.missing(r) : sink.fractional(r, values[r]);
      break;
    }
    case ColumnType::Bool: {
      const auto& values = column.bool_values();
      for (size_t r = 0; r < rows; ++r)
        column.is_missing(r) ? sink.missing(r) : sink.boolean(r, values[r] != 0);
      break;
    }
    case ColumnType::Text:
      for (size_t r = 0; r < rows; ++r)
        column.is_missing(r) ? sink.missing(r) : sink.text(r, column.text_at(r));
      break;
    case ColumnType::DateTime:
      for (size_t r = 0; r < rows; ++r)
        column.is_missing(r) ? sink.missing(r) : sink.datetime(r, column.datetime_at(r));
      break;
    case ColumnType::Mixed: {
      const auto& cells = column.mixed_cells();
      for (size_t r = 0; r < rows; ++r) sink.cell(r, cells[r]);
      break;
    }
  }
  return sink.longest();
}

size_t write_column_name(SheetWriter& writer, uint32_t row, uint16_t col, const ColumnName& name,
                         lxw_format* format) {
  if (name.number && std::isfinite(*name.number))
    writer.number(row, col, *name.number, format);
  else
    writer.text(row, col, name.text, format);
  return column_name_length(name);
}

}  // namespace trelmor::report
