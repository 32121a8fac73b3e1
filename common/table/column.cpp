/*
 * Builds, reads and rewrites columns held as one value array per kind beside a parallel missing
 * mask. The static builders bring input into a common form: they check lengths, put neutral
 * placeholders under missing cells and mark NaN as missing, so readers can rely on the mask.
 * from_cells chooses a kind and hands its arrays to these builders, while set_cell switches
 * storage when a value does not fit. The mask also carries the row count, so whatever resizes or
 * reorders the active array must do the same to the mask.
 */
#include "common/table/column.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/parallel/worker_pool.h"

namespace trelmor {

std::string_view column_type_name(ColumnType type) {
  switch (type) {
    case ColumnType::Int64: return "int64";
    case ColumnType::Float64: return "float64";
    case ColumnType::Bool: return "bool";
    case ColumnType::Text: return "text";
    case ColumnType::DateTime: return "datetime";
    case ColumnType::Mixed: return "mixed";
  }
  return "unknown";
}

namespace {

// The cases are positions of the alternatives in Cell, so reordering that variant would change the
// sort order without a compile error. True/false shares rank 0 with the numbers, which is why true
// and 1 compare as equal.
int cell_rank(const Cell& c) {
  switch (c.index()) {
    case 1:
    case 2:
    case 3: return 0;   // numbers
    case 5: return 1;   // date-times
    case 4: return 2;   // texts
    default: return 3;  // missing
  }
}

// Kinds that are not numbers give NaN, so number_at can pass in any cell of a mixed column without
// testing its kind first.
double cell_number(const Cell& c) {
  if (auto* i = std::get_if<int64_t>(&c)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&c)) return *d;
  if (auto* b = std::get_if<bool>(&c)) return *b ? 1.0 : 0.0;
  return std::nan("");
}

// An empty mask stands for no missing cells and is expanded to n zeros, because size() is read
// from the mask. Any other length mismatch throws, since later code indexes the mask and the
// values with the same row.
std::vector<uint8_t> mask_or_zeros(std::vector<uint8_t> missing, size_t n) {
  if (missing.empty()) missing.assign(n, 0);
  if (missing.size() != n)
    throw std::invalid_argument("missing mask length differs from column length");
  return missing;
}

}  // namespace

// Ranks are settled first, so inside a case both cells are of the same family and the std::get
// calls for date-times and texts cannot throw.
int compare_cells(const Cell& a, const Cell& b) {
  const int ra = cell_rank(a), rb = cell_rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: {
      const auto* ia = std::get_if<int64_t>(&a);
      const auto* ib = std::get_if<int64_t>(&b);
      // Two whole numbers are compared without going through double, which would make
      // 9007199254740993 and 9007199254740992 equal.
      if (ia && ib) return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
      const double x = cell_number(a), y = cell_number(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 1: {
      const auto x = std::get<DateTime>(a), y = std::get<DateTime>(b);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
      const int c = std::get<std::string>(a).compare(std::get<std::string>(b));
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: return 0;
  }
}

// Values under the mask are overwritten with 0, so {7, 8} with mask {0, 1} is stored as {7, 0}.
// The length is read before values is moved into the column.
Column Column::int64s(std::vector<int64_t> values, std::vector<uint8_t> missing) {
  Column c;
  c.type_ = ColumnType::Int64;
  c.missing_ = mask_or_zeros(std::move(missing), values.size());
  for (size_t i = 0; i < values.size(); ++i)
    if (c.missing_[i]) values[i] = 0;
  c.ints_ = std::move(values);
  return c;
}

Column Column::float64s(std::vector<double> values) {
  Column c;
  c.type_ = ColumnType::Float64;
  c.missing_.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) c.missing_[i] = std::isnan(values[i]) ? 1 : 0;
  c.doubles_ = std::move(values);
  return c;
}

// A row is missing when either the mask or a NaN says so, and both records are then made to agree:
// {1, NaN, 3} with mask {1, 0, 0} becomes {NaN, NaN, 3} with mask {1, 1, 0}.
Column Column::float64s(std::vector<double> values, std::vector<uint8_t> missing) {
  Column c;
  c.type_ = ColumnType::Float64;
  c.missing_ = mask_or_zeros(std::move(missing), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const bool absent = c.missing_[i] != 0 || std::isnan(values[i]);
    c.missing_[i] = absent ? 1 : 0;
    if (absent) values[i] = std::nan("");
  }
  c.doubles_ = std::move(values);
  return c;
}

// Any nonzero byte counts as true and is stored as exactly 1; a missing row is stored as 0
// whatever its byte was.
Column Column::bools(std::vector<uint8_t> values, std::vector<uint8_t> missing) {
  Column c;
  c.type_ = ColumnType::Bool;
  c.missing_ = mask_or_zeros(std::move(missing), values.size());
  for (size_t i = 0; i < values.size(); ++i) values[i] = (values[i] != 0 && !c.missing_[i]) ? 1 : 0;
  c.bools_ = std::move(values);
  return c;
}

// Date-times share the int64 storage and its placeholder handling; only the type tag tells the two
// apart, so it has to be set after int64s has run.
Column Column::datetimes(std::vector<int64_t> micros, std::vector<uint8_t> missing) {
  Column c = int64s(std::move(micros), std::move(missing));
  c.type_ = ColumnType::DateTime;
  return c;
}

// A null dictionary is replaced by an empty one, because dictionary() and set_cell dereference the
// pointer without a test. Present codes must lie below the dictionary size; codes of missing rows
// are reset to 0 instead of being checked, so they may hold anything on entry.
Column Column::texts(std::vector<uint32_t> codes, std::shared_ptr<const TextDictionary> dictionary,
                     std::vector<uint8_t> missing) {
  if (!dictionary) dictionary = std::make_shared<TextDictionary>();
  Column c;
  c.type_ = ColumnType::Text;
  c.missing_ = mask_or_zeros(std::move(missing), codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    if (c.missing_[i])
      codes[i] = 0;
    else if (codes[i] >= dictionary->size())
      throw std::invalid_argument("text code outside its dictionary");
  }
  c.codes_ = std::move(codes);
  c.dictionary_ = std::move(dictionary);
  return c;
}

// Missing entries are not interned and keep code 0, which the overload above does not look up. A
// list of only missing values therefore works with an empty dictionary.
Column Column::texts(const std::vector<std::optional<std::string>>& values) {
  auto dict = std::make_shared<TextDictionary>();
  std::vector<uint32_t> codes(values.size(), 0);
  std::vector<uint8_t> missing(values.size(), 0);
  for (size_t i = 0; i < values.size(); ++i) {
    if (values[i])
      codes[i] = dict->intern(*values[i]);
    else
      missing[i] = 1;
  }
  return texts(std::move(codes), std::move(dict), std::move(missing));
}

Column Column::mixed(std::vector<Cell> cells) {
  Column c;
  c.type_ = ColumnType::Mixed;
  c.missing_.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    // A NaN becomes an empty cell before the mask is derived, so that cells_ and missing_ agree on
    // which rows are missing.
    if (auto* d = std::get_if<double>(&cells[i]); d && std::isnan(*d)) cells[i] = Cell{};
    c.missing_[i] = is_missing_cell(cells[i]) ? 1 : 0;
  }
  c.cells_ = std::move(cells);
  return c;
}

Column Column::all_missing(size_t rows, ColumnType type) {
  std::vector<uint8_t> all(rows, 1);
  switch (type) {
    case ColumnType::Int64: return int64s(std::vector<int64_t>(rows, 0), std::move(all));
    case ColumnType::Float64: return float64s(std::vector<double>(rows, std::nan("")));
    case ColumnType::Bool: return bools(std::vector<uint8_t>(rows, 0), std::move(all));
    // The null dictionary is accepted here because texts supplies an empty one and skips the range
    // check for missing rows.
    case ColumnType::Text: return texts(std::vector<uint32_t>(rows, 0), nullptr, std::move(all));
    case ColumnType::DateTime: return datetimes(std::vector<int64_t>(rows, 0), std::move(all));
    case ColumnType::Mixed: return mixed(std::vector<Cell>(rows));
  }
  throw std::logic_error("unknown column type");
}

// The first pass finds which kinds fit all present cells, the second builds the mask, and a last
// one copies values into the chosen storage. For {1, missing, 2.5} all_int fails at 2.5 but
// all_num holds, giving float64 {1.0, NaN, 2.5}. {1, true} ends up mixed, since true/false does
// not count towards all_num.
Column Column::from_cells(const std::vector<Cell>& cells) {
  bool any = false, all_int = true, all_num = true, all_bool = true, all_text = true, all_dt = true;
  for (const Cell& c : cells) {
    if (is_missing_cell(c)) continue;
    // NaN is passed over like a missing cell, so {5, NaN} still becomes an int64 column with its
    // second row missing.
    if (auto* d = std::get_if<double>(&c); d && std::isnan(*d)) continue;
    any = true;
    const size_t k = c.index();
    all_int = all_int && k == 1;
    all_num = all_num && (k == 1 || k == 2);
    all_bool = all_bool && k == 3;
    all_text = all_text && k == 4;
    all_dt = all_dt && k == 5;
  }
  const size_t n = cells.size();
  // With no present cell every flag is still true, and without this return the column would come
  // out as int64.
  if (!any) return all_missing(n, ColumnType::Float64);
  std::vector<uint8_t> missing(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const Cell& c = cells[i];
    auto* d = std::get_if<double>(&c);
    missing[i] = (is_missing_cell(c) || (d && std::isnan(*d))) ? 1 : 0;
  }
  if (all_int || all_dt) {
    std::vector<int64_t> v(n, 0);
    for (size_t i = 0; i < n; ++i) {
      if (missing[i]) continue;
      v[i] = all_int ? std::get<int64_t>(cells[i]) : std::get<DateTime>(cells[i]).micros;
    }
    return all_int ? int64s(std::move(v), std::move(missing))
                   : datetimes(std::move(v), std::move(missing));
  }
  if (all_num) {
    std::vector<double> v(n, std::nan(""));
    for (size_t i = 0; i < n; ++i)
      if (!missing[i]) v[i] = cell_number(cells[i]);
    return float64s(std::move(v));
  }
  if (all_bool) {
    std::vector<uint8_t> v(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (!missing[i]) v[i] = std::get<bool>(cells[i]) ? 1 : 0;
    return bools(std::move(v), std::move(missing));
  }
  if (all_text) {
    auto dict = std::make_shared<TextDictionary>();
    std::vector<uint32_t> codes(n, 0);
    for (size_t i = 0; i < n; ++i)
      if (!missing[i]) codes[i] = dict->intern(std::get<std::string>(cells[i]));
    return texts(std::move(codes), std::move(dict), std::move(missing));
  }
  return mixed(cells);
}

// Adds up the mask bytes, so the result is a count only while missing rows are marked with exactly
// 1.
size_t Column::missing_count() const {
  size_t n = 0;
  for (uint8_t m : missing_) n += m;
  return n;
}

void Column::require(ColumnType t, const char* what) const {
  if (type_ != t) throw std::logic_error(std::string("column is not ") + what);
}

const std::vector<int64_t>& Column::int64_values() const {
  if (type_ != ColumnType::Int64 && type_ != ColumnType::DateTime)
    throw std::logic_error("column is not int64 or datetime");
  return ints_;
}
const std::vector<double>& Column::float64_values() const {
  require(ColumnType::Float64, "float64");
  return doubles_;
}
const std::vector<uint8_t>& Column::bool_values() const {
  require(ColumnType::Bool, "bool");
  return bools_;
}
const std::vector<uint32_t>& Column::text_codes() const {
  require(ColumnType::Text, "text");
  return codes_;
}
const TextDictionary& Column::dictionary() const {
  require(ColumnType::Text, "text");
  return *dictionary_;
}
const std::vector<Cell>& Column::mixed_cells() const {
  require(ColumnType::Mixed, "mixed");
  return cells_;
}

// The mask is consulted before the storage, otherwise a placeholder such as 0 would come back as a
// real value. The row is not range-checked, so callers must keep it below size(). A text is copied
// out of the dictionary into the returned cell.
Cell Column::cell(size_t row) const {
  if (missing_[row]) return Cell{};
  switch (type_) {
    case ColumnType::Int64: return ints_[row];
    case ColumnType::Float64: return doubles_[row];
    case ColumnType::Bool: return bools_[row] != 0;
    case ColumnType::Text: return std::string(dictionary_->at(codes_[row]));
    case ColumnType::DateTime: return DateTime{ints_[row]};
    case ColumnType::Mixed: return cells_[row];
  }
  return Cell{};
}

double Column::number_at(size_t row) const {
  if (missing_[row]) return std::nan("");
  switch (type_) {
    case ColumnType::Int64: return static_cast<double>(ints_[row]);
    case ColumnType::Float64: return doubles_[row];
    case ColumnType::Bool: return bools_[row] ? 1.0 : 0.0;
    case ColumnType::Mixed: return cell_number(cells_[row]);
    default: return std::nan("");
  }
}

// The cells are read through cell(), which depends on type_ and the typed arrays, so both may
// change only after the loop. The mask is left alone because the same rows stay missing.
void Column::convert_to_mixed() {
  std::vector<Cell> cells(size());
  for (size_t i = 0; i < cells.size(); ++i) cells[i] = cell(i);
  ints_ = {};
  doubles_ = {};
  bools_ = {};
  codes_ = {};
  dictionary_.reset();
  cells_ = std::move(cells);
  type_ = ColumnType::Mixed;
}

// Missing values and NaN are handled first: they fit any storage, so the type stays and just the
// placeholder and mask are written. A present value that fits is stored and its mask byte cleared,
// which also revives a row that was missing. Otherwise the storage is widened and the call
// repeated.
void Column::set_cell(size_t row, const Cell& value) {
  if (row >= size()) throw std::out_of_range("row outside the column");
  const bool nan = std::holds_alternative<double>(value) && std::isnan(std::get<double>(value));
  if (is_missing_cell(value) || nan) {
    missing_[row] = 1;
    switch (type_) {
      case ColumnType::Int64:
      case ColumnType::DateTime: ints_[row] = 0; break;
      case ColumnType::Float64: doubles_[row] = std::nan(""); break;
      case ColumnType::Bool: bools_[row] = 0; break;
      case ColumnType::Text: codes_[row] = 0; break;
      case ColumnType::Mixed: cells_[row] = Cell{}; break;
    }
    return;
  }
  switch (type_) {
    case ColumnType::Int64:
      if (auto* i = std::get_if<int64_t>(&value)) {
        ints_[row] = *i;
        missing_[row] = 0;
        return;
      }
      // Storing 2.5 in row 0 of int64 {1, 2} first turns the column into {1.0, 2.0} and then
      // writes {2.5, 2.0}. The repeated call ends in the Float64 case.
      if (std::holds_alternative<double>(value)) {
        *this = to_float64();
        return set_cell(row, value);
      }
      break;
    case ColumnType::Float64:
      if (auto* d = std::get_if<double>(&value)) {
        doubles_[row] = *d;
        missing_[row] = 0;
        return;
      }
      if (auto* i = std::get_if<int64_t>(&value)) {
        doubles_[row] = static_cast<double>(*i);
        missing_[row] = 0;
        return;
      }
      break;
    case ColumnType::Bool:
      if (auto* b = std::get_if<bool>(&value)) {
        bools_[row] = *b ? 1 : 0;
        missing_[row] = 0;
        return;
      }
      break;
    case ColumnType::DateTime:
      if (auto* t = std::get_if<DateTime>(&value)) {
        ints_[row] = t->micros;
        missing_[row] = 0;
        return;
      }
      break;
    case ColumnType::Text:
      if (auto* s = std::get_if<std::string>(&value)) {
        // A text that is already in the dictionary needs only its code. For a new one the other
        // rows' codes are not rewritten, so the copied dictionary has to keep its existing codes.
        uint32_t code = dictionary_->find(*s);
        if (code == TextDictionary::kNotFound) {
          // Copy on write: other columns may share this dictionary.
          auto own = std::make_shared<TextDictionary>(*dictionary_);
          code = own->intern(*s);
          dictionary_ = std::move(own);
        }
        codes_[row] = code;
        missing_[row] = 0;
        return;
      }
      break;
    case ColumnType::Mixed:
      cells_[row] = value;
      missing_[row] = 0;
      return;
  }
  // Reached when the value is of a kind the storage cannot hold, such as a text for an int64
  // column. The repeated call goes no deeper, because the Mixed case takes any present value.
  convert_to_mixed();
  set_cell(row, value);
}

// Copies the mask and the active array by the same positions, so repeated positions give repeated
// rows. Positions are not checked and must be below size(). A text result shares the whole
// dictionary, which may then hold entries that no row uses.
Column Column::take(std::span<const uint32_t> rows) const {
  Column out;
  out.type_ = type_;
  out.missing_.resize(rows.size());
  for (size_t k = 0; k < rows.size(); ++k) out.missing_[k] = missing_[rows[k]];
  auto gather = [&](const auto& src, auto& dst) {
    dst.resize(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) dst[k] = src[rows[k]];
  };
  switch (type_) {
    case ColumnType::Int64:
    case ColumnType::DateTime: gather(ints_, out.ints_); break;
    case ColumnType::Float64: gather(doubles_, out.doubles_); break;
    case ColumnType::Bool: gather(bools_, out.bools_); break;
    case ColumnType::Text:
      gather(codes_, out.codes_);
      out.dictionary_ = dictionary_;
      break;
    case ColumnType::Mixed: gather(cells_, out.cells_); break;
  }
  return out;
}

void Column::take_in_place(std::span<const uint32_t> rows, RowScratch& scratch) {
  // A large column is gathered in blocks on the worker pool: the reads of its rows in their
  // new order wait on memory, and two cores wait on twice as much at once.
  constexpr size_t kBlockRows = size_t{1} << 20;
  // Rounds up so that a partial last block is counted: 2,500,000 rows make 3 blocks, the last
  // covering rows 2,097,152 to 2,499,999.
  const size_t blocks = (rows.size() + kBlockRows - 1) / kBlockRows;
  auto gather = [&](auto& values, auto& spare) {
    // The target gets its full size before the blocks start; each block then writes only its own
    // range of it, so the blocks need no locking.
    spare.resize(rows.size());
    for_each_index(blocks, [&](size_t b) {
      const size_t end = std::min(rows.size(), (b + 1) * kBlockRows);
      for (size_t k = b * kBlockRows; k < end; ++k) spare[k] = std::move(values[rows[k]]);
    });
    values.swap(spare);
  };
  // A mask without missing cells stays one in any order: only its length changes.
  if (missing_count() == 0)
    missing_.resize(rows.size());
  else
    gather(missing_, scratch.bytes);
  // The mask is done by now, so a bool column may reuse scratch.bytes, including the old mask left
  // there by the swap. Text codes keep their meaning, so the dictionary stays as it is.
  switch (type_) {
    case ColumnType::Int64:
    case ColumnType::DateTime: gather(ints_, scratch.ints); break;
    case ColumnType::Float64: gather(doubles_, scratch.doubles); break;
    case ColumnType::Bool: gather(bools_, scratch.bytes); break;
    case ColumnType::Text: gather(codes_, scratch.codes); break;
    case ColumnType::Mixed: gather(cells_, scratch.cells); break;
  }
}

// No mask is passed on: missing rows keep the NaN that v was filled with, and float64s marks them
// again from it. True, missing, false thus becomes {1.0, NaN, 0.0}.
Column Column::to_float64() const {
  std::vector<double> v(size(), std::nan(""));
  switch (type_) {
    case ColumnType::Float64: return *this;
    case ColumnType::Int64:
      for (size_t i = 0; i < v.size(); ++i)
        if (!missing_[i]) v[i] = static_cast<double>(ints_[i]);
      break;
    case ColumnType::Bool:
      for (size_t i = 0; i < v.size(); ++i)
        if (!missing_[i]) v[i] = bools_[i] ? 1.0 : 0.0;
      break;
    default: throw std::logic_error("column does not hold numbers");
  }
  return float64s(std::move(v));
}

}  // namespace trelmor
