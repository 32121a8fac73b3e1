/*
 * Turns cells into small non-owning views, and orders, compares and hashes those views. Free cells
 * and column cells lead to the same view forms, so cells from different sources can be matched.
 * Equality is built on the ordering, and the hash follows the same idea of equal values, so both
 * can serve one hash table.
 */
#include "common/table/cell_view.h"

#include <cmath>
#include <cstring>

namespace trelmor {

namespace {

CellView number_view(double v) {
  CellView out;
  out.kind = CellView::Kind::Number;
  out.number = v;
  return out;
}

// Fills both forms: `whole` for exact comparison with another int64, `number` for comparison with
// fractions and for hashing.
CellView whole_view(int64_t v) {
  CellView out;
  out.kind = CellView::Kind::Number;
  out.is_whole = true;
  out.whole = v;
  out.number = static_cast<double>(v);
  return out;
}

CellView datetime_view(int64_t micros) {
  CellView out;
  out.kind = CellView::Kind::DateTime;
  out.whole = micros;
  return out;
}

CellView text_view(std::string_view s) {
  CellView out;
  out.kind = CellView::Kind::Text;
  out.text = s;
  return out;
}

}  // namespace

CellView view_of(const Cell& c) {
  // The case numbers are positions in the Cell variant, so reordering its alternatives would break
  // this switch. An empty cell takes the default.
  switch (c.index()) {
    case 1: return whole_view(std::get<int64_t>(c));
    case 2: return std::isnan(std::get<double>(c)) ? CellView{} : number_view(std::get<double>(c));
    case 3: return number_view(std::get<bool>(c) ? 1.0 : 0.0);
    case 4: return text_view(std::get<std::string>(c));
    case 5: return datetime_view(std::get<DateTime>(c).micros);
    default: return CellView{};
  }
}

namespace {
template <class T>
int three_way(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

CellView view_cell(const Column& column, size_t row) {
  if (column.is_missing(row)) return CellView{};
  switch (column.type()) {
    case ColumnType::Int64: return whole_view(column.int64_values()[row]);
    case ColumnType::Float64: return number_view(column.float64_values()[row]);
    case ColumnType::Bool: return number_view(column.bool_values()[row] ? 1.0 : 0.0);
    case ColumnType::Text: return text_view(column.text_at(row));
    case ColumnType::DateTime: return datetime_view(column.int64_values()[row]);
    case ColumnType::Mixed: return view_of(column.mixed_cells()[row]);
  }
  return CellView{};
}

int compare_views(const CellView& a, const CellView& b) {
  // Rank of kinds: numbers, date-times, texts, missing.
  auto rank = [](CellView::Kind k) {
    switch (k) {
      case CellView::Kind::Number: return 0;
      case CellView::Kind::DateTime: return 1;
      case CellView::Kind::Text: return 2;
      case CellView::Kind::Missing: return 3;
    }
    return 3;
  };
  const int ra = rank(a.kind), rb = rank(b.kind);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (a.kind) {
    case CellView::Kind::Number:
      // Two int64 values are compared as integers, because 2^53 and 2^53 + 1 become the same
      // double.
      if (a.is_whole && b.is_whole) return three_way(a.whole, b.whole);
      return three_way(a.number, b.number);
    case CellView::Kind::DateTime: return three_way(a.whole, b.whole);
    case CellView::Kind::Text: {
      const int c = a.text.compare(b.text);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case CellView::Kind::Missing: return 0;
  }
  return 0;
}

bool views_equal(const CellView& a, const CellView& b) {
  // compare_views puts two missing cells level for sorting, so equality has to rule them out
  // first.
  if (a.kind == CellView::Kind::Missing || b.kind == CellView::Kind::Missing) return false;
  return a.kind == b.kind && compare_views(a, b) == 0;
}

uint64_t hash_view(const CellView& v) {
  switch (v.kind) {
    case CellView::Kind::Number: {
      // Hash by the fractional value so that 1 and 1.0 meet; -0.0 is folded into 0.0.
      const double d = v.number == 0 ? 0.0 : v.number;
      // Large int64 values that round to the same double share a hash; views_equal still tells
      // them apart.
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return mix64(bits);
    }
    case CellView::Kind::DateTime: return mix64(static_cast<uint64_t>(v.whole) ^ 0x5DA7E000ULL);
    // Hashed from the text itself, not from a dictionary code, so that equal texts of different
    // columns meet.
    case CellView::Kind::Text: return TextDictionary::hash(v.text) ^ 0x7E47ULL;
    case CellView::Kind::Missing: return 0;
  }
  return 0;
}

}  // namespace trelmor
