/*
 * Converts whole columns to numbers or to date-times. Columns already of a fitting type are
 * returned as they are; others are read row by row, and a value that cannot be read becomes
 * missing instead of stopping the conversion. Number results from texts and mixed cells pass
 * through a collector, which settles on int64 or float64 once all rows are seen. Text columns
 * parse by dictionary entry, so repeated texts cost one parse.
 */
#include "common/table/coercion.h"

#include <cmath>
#include <optional>

#include "common/dates/date_parse.h"
#include "common/text/number_parse.h"

namespace trelmor {

namespace {

// Numbers read from texts or cells, kept whole while every present value is whole.
class NumberCollector {
 public:
  // Rows start out missing in both forms, so callers simply skip those without a readable value.
  explicit NumberCollector(size_t n) : wholes_(n, 0), doubles_(n, std::nan("")), missing_(n, 1) {}

  // Stored in both forms, because a fraction in a later row can still turn the whole result into
  // float64.
  void set_whole(size_t row, int64_t v) {
    wholes_[row] = v;
    doubles_[row] = static_cast<double>(v);
    missing_[row] = 0;
    any_ = true;
  }
  void set_fraction(size_t row, double v) {
    // A NaN counts as missing and must not clear `all_whole_`, or one gap would turn a column of
    // whole numbers into float64.
    if (std::isnan(v)) return;
    doubles_[row] = v;
    missing_[row] = 0;
    any_ = true;
    all_whole_ = false;
  }
  void set_parsed(size_t row, const ParsedNumber& p) {
    if (p.is_whole)
      set_whole(row, p.whole);
    else
      set_fraction(row, p.value);
  }
  // The values 1, missing, 3 give int64 with a mask, while 1 and 2.5 give float64, where NaN marks
  // the gaps. Without any present value the result is float64. Call it once, as it moves the
  // storage out.
  Column finish() {
    if (any_ && all_whole_) return Column::int64s(std::move(wholes_), std::move(missing_));
    return Column::float64s(std::move(doubles_));
  }

 private:
  std::vector<int64_t> wholes_;
  std::vector<double> doubles_;
  std::vector<uint8_t> missing_;
  bool any_ = false;
  bool all_whole_ = true;
};

Column texts_to_numbers(const Column& column) {
  const auto& codes = column.text_codes();
  const auto& dict = column.dictionary();
  // Each dictionary entry is read at most once, when a row first uses it.
  std::vector<std::optional<std::optional<ParsedNumber>>> parsed(dict.size());
  NumberCollector out(column.size());
  for (size_t i = 0; i < column.size(); ++i) {
    if (column.is_missing(i)) continue;
    auto& entry = parsed[codes[i]];
    // The outer optional tells whether the entry was tried, the inner one whether it held a
    // number, so an unreadable text is not parsed again.
    if (!entry) entry = parse_number(dict.at(codes[i]));
    if (*entry) out.set_parsed(i, **entry);
  }
  return out.finish();
}

Column mixed_to_numbers(const Column& column) {
  const auto& cells = column.mixed_cells();
  NumberCollector out(column.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    // Date-times and empty cells match no branch and stay missing.
    const Cell& c = cells[i];
    if (auto* w = std::get_if<int64_t>(&c))
      out.set_whole(i, *w);
    else if (auto* d = std::get_if<double>(&c))
      out.set_fraction(i, *d);
    else if (auto* b = std::get_if<bool>(&c))
      out.set_whole(i, *b ? 1 : 0);
    else if (auto* s = std::get_if<std::string>(&c)) {
      if (auto p = parse_number(*s)) out.set_parsed(i, *p);
    }
  }
  return out.finish();
}

Column bools_to_numbers(const Column& column) {
  const auto& v = column.bool_values();
  return Column::int64s(std::vector<int64_t>(v.begin(), v.end()), column.missing_mask());
}

Column texts_to_datetimes(const Column& column) {
  const auto& codes = column.text_codes();
  const auto& dict = column.dictionary();
  // Two levels as in texts_to_numbers: tried or not, then readable or not.
  std::vector<std::optional<std::optional<DateTime>>> parsed(dict.size());
  std::vector<int64_t> micros(column.size(), 0);
  std::vector<uint8_t> missing(column.size(), 1);
  for (size_t i = 0; i < column.size(); ++i) {
    if (column.is_missing(i)) continue;
    auto& entry = parsed[codes[i]];
    if (!entry) entry = parse_datetime_text(dict.at(codes[i]));
    if (*entry) {
      micros[i] = (*entry)->micros;
      missing[i] = 0;
    }
  }
  return Column::datetimes(std::move(micros), std::move(missing));
}

Column mixed_to_datetimes(const Column& column) {
  const auto& cells = column.mixed_cells();
  std::vector<int64_t> micros(cells.size(), 0);
  std::vector<uint8_t> missing(cells.size(), 1);
  for (size_t i = 0; i < cells.size(); ++i) {
    // Numbers and true/false values leave this empty, so they are not taken for moments.
    std::optional<DateTime> t;
    if (auto* d = std::get_if<DateTime>(&cells[i]))
      t = *d;
    else if (auto* s = std::get_if<std::string>(&cells[i]))
      t = parse_datetime_text(*s);
    if (t) {
      micros[i] = t->micros;
      missing[i] = 0;
    }
  }
  return Column::datetimes(std::move(micros), std::move(missing));
}

}  // namespace

Column to_numeric(const Column& column) {
  switch (column.type()) {
    case ColumnType::Int64:
    case ColumnType::Float64: return column;
    case ColumnType::Bool: return bools_to_numbers(column);
    case ColumnType::Text: return texts_to_numbers(column);
    case ColumnType::Mixed: return mixed_to_numbers(column);
    // A date-time has no number reading here; the length is kept so that rows still line up.
    case ColumnType::DateTime: return Column::all_missing(column.size(), ColumnType::Float64);
  }
  return column;
}

Column to_datetime(const Column& column) {
  switch (column.type()) {
    case ColumnType::DateTime: return column;
    case ColumnType::Text: return texts_to_datetimes(column);
    case ColumnType::Mixed: return mixed_to_datetimes(column);
    // Number and bool columns likewise keep their length, with every row missing.
    default: return Column::all_missing(column.size(), ColumnType::DateTime);
  }
}

}  // namespace trelmor
