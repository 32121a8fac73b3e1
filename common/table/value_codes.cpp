#include "common/table/value_codes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/table/cell_view.h"
#include "common/table/id_maps.h"
#include "common/table/radix_sort.h"

namespace trelmor {

namespace {

// Direct addressing beats hashing when the keys fall into a range about as long as the
// column; above that, hashing or sorting keeps memory bounded by the row count.
size_t direct_range_limit(size_t rows) { return std::max<size_t>(rows * 2, 1u << 16); }

// Hashing pays while values repeat; once a quarter of the rows are distinct, sorting all
// rows by key is cheaper than hashing and then sorting the distinct keys. Mostly distinct
// values (amounts, moments) show it early: more than half distinct in the first rows.
size_t hash_distinct_limit(size_t rows) { return std::max<size_t>(rows / 4, 4096); }
constexpr size_t kHashProbeRows = 16384;

// Order-preserving unsigned keys: signed integers and doubles map so that unsigned order
// equals value order.
uint64_t signed_key(int64_t v) { return static_cast<uint64_t>(v) ^ (uint64_t{1} << 63); }
uint64_t double_key(double d) {
  if (d == 0) d = 0.0;  // -0.0 and 0.0 are one value
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

struct KeyRange {
  bool any = false;
  uint64_t lo = UINT64_MAX, hi = 0;
  size_t first_missing_row = SIZE_MAX;
};

template <class KeyAt>
KeyRange key_range(const Column& column, KeyAt key_at) {
  const auto& missing = column.missing_mask();
  KeyRange r;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (missing[i]) {
      if (r.first_missing_row == SIZE_MAX) r.first_missing_row = i;
      continue;
    }
    const uint64_t k = key_at(i);
    r.lo = std::min(r.lo, k);
    r.hi = std::max(r.hi, k);
    r.any = true;
  }
  return r;
}

bool is_direct(const KeyRange& r, size_t rows) { return r.hi - r.lo < direct_range_limit(rows); }

template <class KeyAt>
ValueCodes direct_codes(const Column& column, KeyAt key_at, const KeyRange& range) {
  const auto& missing = column.missing_mask();
  ValueCodes out;
  out.first_missing_row = range.first_missing_row;
  out.code.assign(missing.size(), kMissingCode);
  std::vector<uint32_t> id_of(static_cast<size_t>(range.hi - range.lo) + 1, kMissingCode);
  for (size_t i = 0; i < missing.size(); ++i) {
    if (missing[i]) continue;
    uint32_t& id = id_of[key_at(i) - range.lo];
    if (id == kMissingCode) {
      id = static_cast<uint32_t>(out.first_row.size());
      out.first_row.push_back(static_cast<uint32_t>(i));
    }
    out.code[i] = id;
  }
  return out;
}

template <class KeyAt>
ValueRanks direct_ranks(const Column& column, KeyAt key_at, const KeyRange& range) {
  const auto& missing = column.missing_mask();
  std::vector<uint32_t> rank_of(static_cast<size_t>(range.hi - range.lo) + 1, 0);
  for (size_t i = 0; i < missing.size(); ++i)
    if (!missing[i]) rank_of[key_at(i) - range.lo] = 1;
  ValueRanks out;
  for (auto& r : rank_of) r = r ? out.distinct++ : kMissingCode;
  out.rank.assign(missing.size(), kMissingCode);
  for (size_t i = 0; i < missing.size(); ++i)
    if (!missing[i]) out.rank[i] = rank_of[key_at(i) - range.lo];
  return out;
}

// First-occurrence codes by hashing; gives up (nullopt) once the values are mostly distinct.
template <class KeyAt>
std::optional<ValueCodes> hashed_codes(const Column& column, KeyAt key_at,
                                       std::vector<uint64_t>* keys) {
  const auto& missing = column.missing_mask();
  const size_t limit = hash_distinct_limit(missing.size());
  ValueCodes out;
  out.code.assign(missing.size(), kMissingCode);
  U64IdMap ids;
  for (size_t i = 0; i < missing.size(); ++i) {
    if (missing[i]) {
      if (out.first_missing_row == SIZE_MAX) out.first_missing_row = i;
      continue;
    }
    bool added = false;
    out.code[i] = ids.insert(key_at(i), &added);
    if (added) {
      out.first_row.push_back(static_cast<uint32_t>(i));
      if (out.first_row.size() > limit) return std::nullopt;
    }
    if (i + 1 == kHashProbeRows && missing.size() >= 4 * kHashProbeRows &&
        out.first_row.size() > kHashProbeRows / 2)
      return std::nullopt;
  }
  if (keys) *keys = ids.keys();
  return out;
}

// Dense ranks from a sort of every present row by key.
template <class KeyAt>
ValueRanks sorted_ranks(const Column& column, KeyAt key_at) {
  const auto& missing = column.missing_mask();
  std::vector<KeyedRow> rows;
  rows.reserve(missing.size());
  for (size_t i = 0; i < missing.size(); ++i)
    if (!missing[i]) rows.push_back({key_at(i), static_cast<uint32_t>(i)});
  radix_sort_by_key(rows);
  ValueRanks out;
  out.rank.assign(missing.size(), kMissingCode);
  for (size_t k = 0; k < rows.size(); ++k) {
    if (k > 0 && rows[k].key != rows[k - 1].key) ++out.distinct;
    out.rank[rows[k].row] = out.distinct;
  }
  if (!rows.empty()) ++out.distinct;
  return out;
}

// First-occurrence codes from ranks: number the ranks in order of their first row.
ValueCodes codes_from_ranks(const ValueRanks& ranks, size_t first_missing_row) {
  ValueCodes out;
  out.first_missing_row = first_missing_row;
  out.code.assign(ranks.rank.size(), kMissingCode);
  std::vector<uint32_t> id_of_rank(ranks.distinct, kMissingCode);
  out.first_row.reserve(ranks.distinct);
  for (size_t i = 0; i < ranks.rank.size(); ++i) {
    const uint32_t r = ranks.rank[i];
    if (r == kMissingCode) continue;
    if (id_of_rank[r] == kMissingCode) {
      id_of_rank[r] = static_cast<uint32_t>(out.first_row.size());
      out.first_row.push_back(static_cast<uint32_t>(i));
    }
    out.code[i] = id_of_rank[r];
  }
  return out;
}

// Ranks from codes given each code's key: sort the distinct keys only.
ValueRanks ranks_from_codes(const ValueCodes& codes, const std::vector<uint64_t>& key_of_code) {
  std::vector<KeyedRow> distinct(key_of_code.size());
  for (uint32_t id = 0; id < distinct.size(); ++id) distinct[id] = {key_of_code[id], id};
  std::sort(distinct.begin(), distinct.end(),
            [](const KeyedRow& a, const KeyedRow& b) { return a.key < b.key; });
  std::vector<uint32_t> rank_of(distinct.size());
  for (uint32_t r = 0; r < distinct.size(); ++r) rank_of[distinct[r].row] = r;
  ValueRanks out;
  out.distinct = static_cast<uint32_t>(distinct.size());
  out.rank.resize(codes.code.size());
  for (size_t i = 0; i < codes.code.size(); ++i)
    out.rank[i] = codes.code[i] == kMissingCode ? kMissingCode : rank_of[codes.code[i]];
  return out;
}

template <class KeyAt>
ValueCodes code_u64(const Column& column, KeyAt key_at) {
  const KeyRange range = key_range(column, key_at);
  if (!range.any) {
    ValueCodes out;
    out.code.assign(column.size(), kMissingCode);
    out.first_missing_row = range.first_missing_row;
    return out;
  }
  if (is_direct(range, column.size())) return direct_codes(column, key_at, range);
  if (auto hashed = hashed_codes(column, key_at, nullptr)) return std::move(*hashed);
  return codes_from_ranks(sorted_ranks(column, key_at), range.first_missing_row);
}

template <class KeyAt>
ValueRanks rank_u64(const Column& column, KeyAt key_at) {
  const KeyRange range = key_range(column, key_at);
  if (range.any && is_direct(range, column.size())) return direct_ranks(column, key_at, range);
  std::vector<uint64_t> keys;
  if (auto hashed = hashed_codes(column, key_at, &keys)) return ranks_from_codes(*hashed, keys);
  return sorted_ranks(column, key_at);
}

// 8 bytes of a text from `from` on, as a big-endian number: comparing these orders most
// texts without touching their bytes again.
uint64_t text_prefix(std::string_view s, size_t from) {
  uint64_t p = 0;
  for (size_t k = from; k < from + 8; ++k)
    p = (p << 8) | (k < s.size() ? static_cast<unsigned char>(s[k]) : 0u);
  return p;
}

struct RankedText {
  uint64_t prefix;
  std::string_view text;
  uint32_t code;
};

// Texts: the dictionary entries in use are ranked once, then rows take their entry's rank.
ValueRanks rank_texts(const Column& column) {
  const auto& missing = column.missing_mask();
  const auto& codes = column.text_codes();
  const TextDictionary& dict = column.dictionary();
  std::vector<uint32_t> rank_of(dict.size(), kMissingCode);
  for (size_t i = 0; i < codes.size(); ++i)
    if (!missing[i]) rank_of[codes[i]] = 0;
  std::vector<RankedText> used;
  for (uint32_t c = 0; c < rank_of.size(); ++c)
    if (rank_of[c] == 0) used.push_back({0, dict.at(c), c});
  // Names often share a stem ("Товар 00017"): the prefix keys start after it.
  size_t stem = used.empty() ? 0 : used[0].text.size();
  for (const auto& u : used) {
    size_t k = 0;
    while (k < stem && k < u.text.size() && u.text[k] == used[0].text[k]) ++k;
    stem = k;
  }
  for (auto& u : used) u.prefix = text_prefix(u.text, stem);
  // Byte order (std::string_view compares as unsigned char): UTF-8 code point order.
  std::sort(used.begin(), used.end(), [](const RankedText& a, const RankedText& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.text < b.text;
  });
  for (uint32_t r = 0; r < used.size(); ++r) rank_of[used[r].code] = r;
  ValueRanks out;
  out.distinct = static_cast<uint32_t>(used.size());
  out.rank.resize(codes.size());
  for (size_t i = 0; i < codes.size(); ++i)
    out.rank[i] = missing[i] ? kMissingCode : rank_of[codes[i]];
  return out;
}

ValueCodes code_texts(const Column& column) {
  const auto& missing = column.missing_mask();
  const auto& codes = column.text_codes();
  ValueCodes out;
  out.code.assign(codes.size(), kMissingCode);
  std::vector<uint32_t> id_of(column.dictionary().size(), kMissingCode);
  for (size_t i = 0; i < codes.size(); ++i) {
    if (missing[i]) {
      if (out.first_missing_row == SIZE_MAX) out.first_missing_row = i;
      continue;
    }
    uint32_t& id = id_of[codes[i]];
    if (id == kMissingCode) {
      id = static_cast<uint32_t>(out.first_row.size());
      out.first_row.push_back(static_cast<uint32_t>(i));
    }
    out.code[i] = id;
  }
  return out;
}

// Mixed columns hash cell views (numbers by value across kinds) and sort the distinct ones
// by compare_cells order.
ValueCodes code_mixed(const Column& column) {
  ValueCodes out;
  out.code.assign(column.size(), kMissingCode);
  CellIdMap ids;
  for (size_t i = 0; i < column.size(); ++i) {
    if (column.is_missing(i)) {
      if (out.first_missing_row == SIZE_MAX) out.first_missing_row = i;
      continue;
    }
    bool added = false;
    out.code[i] = ids.insert(view_cell(column, i), &added);
    if (added) out.first_row.push_back(static_cast<uint32_t>(i));
  }
  return out;
}

ValueRanks rank_mixed(const Column& column) {
  const ValueCodes codes = code_mixed(column);
  std::vector<uint32_t> order(codes.distinct());
  for (uint32_t id = 0; id < order.size(); ++id) order[id] = id;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return compare_views(view_cell(column, codes.first_row[a]),
                         view_cell(column, codes.first_row[b])) < 0;
  });
  std::vector<uint32_t> rank_of(order.size());
  for (uint32_t r = 0; r < order.size(); ++r) rank_of[order[r]] = r;
  ValueRanks out;
  out.distinct = static_cast<uint32_t>(order.size());
  out.rank.resize(codes.code.size());
  for (size_t i = 0; i < codes.code.size(); ++i)
    out.rank[i] = codes.code[i] == kMissingCode ? kMissingCode : rank_of[codes.code[i]];
  return out;
}

// Calls f with the order-preserving key function of a column stored as numbers.
template <class F>
auto with_u64_keys(const Column& column, F f) {
  switch (column.type()) {
    case ColumnType::Float64: {
      const auto& v = column.float64_values();
      return f([&v](size_t i) { return double_key(v[i]); });
    }
    case ColumnType::Bool: {
      const auto& v = column.bool_values();
      return f([&v](size_t i) { return uint64_t{v[i]}; });
    }
    default: {  // Int64, DateTime
      const auto& v = column.int64_values();
      return f([&v](size_t i) { return signed_key(v[i]); });
    }
  }
}

}  // namespace

ValueCodes code_values(const Column& column) {
  switch (column.type()) {
    case ColumnType::Text: return code_texts(column);
    case ColumnType::Mixed: return code_mixed(column);
    default: return with_u64_keys(column, [&](auto key_at) { return code_u64(column, key_at); });
  }
}

ValueRanks rank_values(const Column& column) {
  switch (column.type()) {
    case ColumnType::Text: return rank_texts(column);
    case ColumnType::Mixed: return rank_mixed(column);
    default: return with_u64_keys(column, [&](auto key_at) { return rank_u64(column, key_at); });
  }
}

ValueRanks combine_ranks(const ValueRanks& major, const ValueRanks& minor) {
  const size_t n = major.rank.size();
  const uint64_t width = minor.distinct;
  const uint64_t space = uint64_t{major.distinct} * width;
  auto present = [&](size_t i) {
    return major.rank[i] != kMissingCode && minor.rank[i] != kMissingCode;
  };
  ValueRanks out;
  out.rank.assign(n, kMissingCode);
  if (space <= direct_range_limit(n)) {
    // Mark the pairs present, then number them in ascending key order.
    std::vector<uint32_t> rank_of(static_cast<size_t>(space), 0);
    for (size_t i = 0; i < n; ++i)
      if (present(i)) rank_of[major.rank[i] * width + minor.rank[i]] = 1;
    for (auto& r : rank_of) r = r ? out.distinct++ : kMissingCode;
    for (size_t i = 0; i < n; ++i)
      if (present(i)) out.rank[i] = rank_of[major.rank[i] * width + minor.rank[i]];
    return out;
  }
  // Wide pair spaces: two stable counting sorts (minor, then major) order the rows by pair.
  std::vector<uint32_t> rows;
  rows.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (present(i)) rows.push_back(static_cast<uint32_t>(i));
  rows = counting_sort_rows(rows, minor.rank, minor.distinct);
  rows = counting_sort_rows(rows, major.rank, major.distinct);
  for (size_t k = 0; k < rows.size(); ++k) {
    const uint32_t r = rows[k];
    if (k > 0) {
      const uint32_t p = rows[k - 1];
      if (major.rank[r] != major.rank[p] || minor.rank[r] != minor.rank[p]) ++out.distinct;
    }
    out.rank[r] = out.distinct;
  }
  if (!rows.empty()) ++out.distinct;
  return out;
}

ValueRanks ranks_with_missing_last(const ValueRanks& ranks, bool ascending) {
  ValueRanks out;
  out.distinct = ranks.distinct + 1;
  out.rank.resize(ranks.rank.size());
  for (size_t i = 0; i < ranks.rank.size(); ++i) {
    const uint32_t r = ranks.rank[i];
    out.rank[i] = r == kMissingCode ? ranks.distinct : (ascending ? r : ranks.distinct - 1 - r);
  }
  return out;
}

std::vector<uint32_t> rows_in_rank_order(const ValueRanks& ranks) {
  std::vector<uint32_t> rows;
  rows.reserve(ranks.rank.size());
  for (size_t i = 0; i < ranks.rank.size(); ++i)
    if (ranks.rank[i] != kMissingCode) rows.push_back(static_cast<uint32_t>(i));
  return counting_sort_rows(rows, ranks.rank, ranks.distinct);
}

}  // namespace trelmor
