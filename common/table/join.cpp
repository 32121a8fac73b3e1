/*
 * Joins two tables on one key by following small integer codes instead of comparing cells row by
 * row. Both key columns are coded, right rows are grouped by code, and each distinct left code is
 * matched once to a right code. One pass over the left rows counts the result, so the row limit is
 * checked before anything of that size is allocated; a second pass fills two parallel lists of row
 * positions. Those lists then drive the gathering of the output columns.
 */
#include "common/table/join.h"

#include <set>

#include "common/table/cell_view.h"
#include "common/table/id_maps.h"
#include "common/table/row_gather.h"
#include "common/table/value_codes.h"
#include "common/text/message_text.h"

namespace trelmor {

namespace {

constexpr uint64_t kMaxJoinRows = 50'000'000;

// Right rows grouped by key id, each group in table order (offsets into `rows`).
struct RowsByKey {
  // Has one entry more than there are keys: group k is rows[start[k]] up to, but not including,
  // rows[start[k + 1]].
  std::vector<uint32_t> start;
  std::vector<uint32_t> rows;
};

RowsByKey rows_by_key(const ValueCodes& codes) {
  RowsByKey out;
  out.start.assign(codes.distinct() + 1, 0);
  // Counts go one slot to the right so that the running sum turns them into group starts: codes 0,
  // 1, 0 over two keys count as {0, 2, 1} and sum to {0, 2, 3}. Rows with a missing key are left
  // out of every group.
  for (uint32_t c : codes.code)
    if (c != kMissingCode) ++out.start[c + 1];
  for (size_t k = 1; k < out.start.size(); ++k) out.start[k] += out.start[k - 1];
  out.rows.resize(out.start.back());
  // A moving write position per group, kept apart because start must survive for the readers.
  // Codes 0, 1, 0 fill rows as {0, 2, 1}.
  std::vector<uint32_t> fill(out.start.begin(), out.start.end() - 1);
  for (size_t i = 0; i < codes.code.size(); ++i)
    if (codes.code[i] != kMissingCode) out.rows[fill[codes.code[i]]++] = static_cast<uint32_t>(i);
  return out;
}

// For each distinct left key, the matching distinct right key (or kMissingCode). Only
// distinct values are looked up, so a text key is read once per dictionary entry in use.
std::vector<uint32_t> match_texts(const Column& lk, const ValueCodes& lcodes, const Column& rk,
                                  const ValueCodes& rcodes) {
  std::vector<uint32_t> right_id_of_code(rk.dictionary().size(), kMissingCode);
  // first_row leads from a key id to a row holding it, and so to its dictionary code. Entries that
  // no present right key uses stay at kMissingCode.
  for (uint32_t id = 0; id < rcodes.distinct(); ++id)
    right_id_of_code[rk.text_codes()[rcodes.first_row[id]]] = id;
  const bool shared = lk.shared_dictionary() == rk.shared_dictionary();
  std::vector<uint32_t> match(lcodes.distinct(), kMissingCode);
  for (uint32_t id = 0; id < lcodes.distinct(); ++id) {
    const uint32_t lcode = lk.text_codes()[lcodes.first_row[id]];
    // Codes are comparable only within one dictionary; otherwise the left text is looked up in the
    // right one. A text found there can still end up unmatched, when no right row uses it.
    const uint32_t rcode = shared ? lcode : rk.dictionary().find(lk.dictionary().at(lcode));
    if (rcode != TextDictionary::kNotFound) match[id] = right_id_of_code[rcode];
  }
  return match;
}

std::vector<uint32_t> match_integers(const Column& lk, const ValueCodes& lcodes, const Column& rk,
                                     const ValueCodes& rcodes) {
  U64IdMap right_ids(rcodes.distinct());
  // The cast to unsigned keeps distinct values distinct, negative ones included, and equality is
  // all the map needs.
  for (uint32_t id = 0; id < rcodes.distinct(); ++id)
    right_ids.insert(static_cast<uint64_t>(rk.int64_values()[rcodes.first_row[id]]));
  std::vector<uint32_t> match(lcodes.distinct(), kMissingCode);
  for (uint32_t id = 0; id < lcodes.distinct(); ++id) {
    const uint32_t m =
        right_ids.find(static_cast<uint64_t>(lk.int64_values()[lcodes.first_row[id]]));
    if (m != U64IdMap::kNotFound) match[id] = m;  // inserted in id order, so map id == right id
  }
  return match;
}

// Any other pair of key types: cell views compared by value (1 meets 1.0).
std::vector<uint32_t> match_cells(const Column& lk, const ValueCodes& lcodes, const Column& rk,
                                  const ValueCodes& rcodes) {
  CellIdMap right_ids(rcodes.distinct());
  std::vector<uint32_t> right_of_map_id;
  for (uint32_t id = 0; id < rcodes.distinct(); ++id) {
    bool added = false;
    right_ids.insert(view_cell(rk, rcodes.first_row[id]), &added);
    // Map ids advance only when a key is added, so the position in this list is the map id and the
    // entry is the right key id.
    if (added) right_of_map_id.push_back(id);
  }
  std::vector<uint32_t> match(lcodes.distinct(), kMissingCode);
  for (uint32_t id = 0; id < lcodes.distinct(); ++id) {
    const uint32_t m = right_ids.find(view_cell(lk, lcodes.first_row[id]));
    if (m != CellIdMap::kNotFound) match[id] = right_of_map_id[m];
  }
  return match;
}

std::vector<uint32_t> match_keys(const Column& lk, const ValueCodes& lcodes, const Column& rk,
                                 const ValueCodes& rcodes) {
  if (lk.type() == ColumnType::Text && rk.type() == ColumnType::Text)
    return match_texts(lk, lcodes, rk, rcodes);
  // An Int64 key against a DateTime key is not handled as integers, although both are stored that
  // way; it goes to match_cells.
  const bool same_integers = lk.type() == rk.type() &&
                             (lk.type() == ColumnType::Int64 || lk.type() == ColumnType::DateTime);
  if (same_integers) return match_integers(lk, lcodes, rk, rcodes);
  return match_cells(lk, lcodes, rk, rcodes);
}

}  // namespace

Table left_join(const Table& left, const Table& right, const std::string& key) {
  const Column& lk = left.column(key);
  const Column& rk = right.column(key);
  const ValueCodes lcodes = code_values(lk);
  const ValueCodes rcodes = code_values(rk);
  const RowsByKey by_key = rows_by_key(rcodes);
  const std::vector<uint32_t> match = match_keys(lk, lcodes, rk, rcodes);

  // Gives kMissingCode both for a missing left key and for a left key that the right table lacks.
  auto matched = [&](size_t row) {
    const uint32_t c = lcodes.code[row];
    return c == kMissingCode ? kMissingCode : match[c];
  };
  // Summed in 64 bits because repeated keys multiply: 100,000 left rows and 100,000 right rows
  // sharing one key would give 10,000,000,000.
  uint64_t total = 0;
  for (size_t i = 0; i < left.row_count(); ++i) {
    const uint32_t m = matched(i);
    total += m == kMissingCode ? 1 : by_key.start[m + 1] - by_key.start[m];
  }
  check_row_limit(total, kMaxJoinRows, "the join");

  std::vector<uint32_t> left_rows, right_rows;
  left_rows.reserve(total);
  right_rows.reserve(total);
  for (size_t i = 0; i < left.row_count(); ++i) {
    const uint32_t m = matched(i);
    if (m == kMissingCode) {
      left_rows.push_back(static_cast<uint32_t>(i));
      right_rows.push_back(kNoRow);
      continue;
    }
    for (uint32_t k = by_key.start[m]; k < by_key.start[m + 1]; ++k) {
      left_rows.push_back(static_cast<uint32_t>(i));
      right_rows.push_back(by_key.rows[k]);
    }
  }

  // Suffixes depend on the input names, while out_names catches clashes that the suffixes cause:
  // left columns a and a_x with a right column a would give a_x twice.
  std::set<std::string> left_names, right_names, out_names;
  for (const auto& n : left.names()) left_names.insert(n.text);
  for (const auto& n : right.names()) right_names.insert(n.text);
  auto add = [&](Table& out, ColumnName name, Column column) {
    // set_column replaces a column of the same name, so without this check the earlier one would
    // be lost silently.
    if (!out_names.insert(name.text).second)
      throw TableError("the join would make two columns named " + quoted_name(name.text));
    out.set_column(name, std::move(column));
  };

  Table out;
  for (size_t c = 0; c < left.column_count(); ++c) {
    ColumnName name = left.name(c);
    // The key needs no suffix, since the right table's copy of it is skipped below.
    if (name.text != key && right_names.count(name.text)) name = ColumnName(name.text + "_x");
    add(out, name, left.column(c).take(left_rows));
  }
  for (size_t c = 0; c < right.column_count(); ++c) {
    ColumnName name = right.name(c);
    if (name.text == key) continue;
    if (left_names.count(name.text)) name = ColumnName(name.text + "_y");
    add(out, name, take_or_missing(right.column(c), right_rows));
  }
  return out;
}

}  // namespace trelmor
