#include "desktop/analysis/item_rows.h"

#include "common/table/value_codes.h"

namespace trelmor::analysis {

ItemRows item_rows(const Column& column) {
  const ValueCodes codes = code_values(column);  // value ids in order of first appearance
  const size_t values = codes.distinct();
  const bool has_missing = codes.first_missing_row != SIZE_MAX;

  // Item index of each value id, leaving a place for the missing value at its first row.
  std::vector<uint32_t> item_of_value(values);
  ItemRows out;
  out.first_row.reserve(values + 1);
  out.missing.reserve(values + 1);
  bool missing_placed = !has_missing;
  auto place_missing = [&] {
    out.first_row.push_back(static_cast<uint32_t>(codes.first_missing_row));
    out.missing.push_back(1);
    missing_placed = true;
  };
  for (size_t v = 0; v < values; ++v) {
    if (!missing_placed && codes.first_missing_row < codes.first_row[v]) place_missing();
    item_of_value[v] = static_cast<uint32_t>(out.first_row.size());
    out.first_row.push_back(codes.first_row[v]);
    out.missing.push_back(0);
  }
  if (!missing_placed) place_missing();

  // Counting sort of the rows by item: row lists stay ascending.
  out.offsets.assign(out.count() + 1, 0);
  for (uint32_t c : codes.code)
    if (c != kMissingCode) ++out.offsets[item_of_value[c] + 1];
  for (size_t k = 0; k < out.count(); ++k) out.offsets[k + 1] += out.offsets[k];
  out.rows.resize(out.offsets.back());
  std::vector<uint32_t> next(out.offsets.begin(), out.offsets.end() - 1);
  for (size_t i = 0; i < codes.code.size(); ++i) {
    const uint32_t c = codes.code[i];
    if (c != kMissingCode) out.rows[next[item_of_value[c]]++] = static_cast<uint32_t>(i);
  }
  return out;
}

void gather(std::span<const double> values, std::span<const uint32_t> rows,
            std::vector<double>& out) {
  gather_transformed(
      values, rows, [](double v) { return v; }, out);
}

}  // namespace trelmor::analysis
