/*
 * Gives the table tests a short notation for cells and a way to compare a whole column with a list
 * of them. A column is unpacked into cells, each pair is compared by kind and then by value, and a
 * mismatch prints both lists in full.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/table/table.h"
#include "tests/support/column_values.h"

// Short cell constructors and an exact cell-list comparison for table operation tests.
namespace trelmor::fixtures {

inline const Cell NA{};
inline Cell I(int64_t v) { return Cell{v}; }
inline Cell F(double v) { return Cell{v}; }
inline Cell B(bool v) { return Cell{v}; }
inline Cell S(std::string v) { return Cell{std::move(v)}; }
inline DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
  return make_datetime(CivilDateTime{{y, mo, d}, h, mi, s, us});
}
inline Cell D(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int us = 0) {
  return Cell{at(y, mo, d, h, mi, s, us)};
}

inline std::string show(const Cell& c) {
  // The case numbers are the positions of the alternatives in Cell, so they must follow its order;
  // with a wrong one std::get throws. A missing cell falls to the default.
  switch (c.index()) {
    case 1: return "int " + std::to_string(std::get<int64_t>(c));
    case 2: {
      char buf[64];
      // 17 significant digits tell any two different doubles apart, so a failure caused by the
      // last bit shows up in the message.
      std::snprintf(buf, sizeof buf, "float %.17g", std::get<double>(c));
      return buf;
    }
    case 3: return std::get<bool>(c) ? "true" : "false";
    case 4: return "\"" + std::get<std::string>(c) + "\"";
    case 5:
      return "date " + format_iso_seconds(std::get<DateTime>(c)) + "." +
             std::to_string(to_civil(std::get<DateTime>(c)).micro);
    default: return "NA";
  }
}

inline std::string show(const std::vector<Cell>& cells) {
  std::string out = "{";
  for (size_t i = 0; i < cells.size(); ++i) out += (i ? ", " : "") + show(cells[i]);
  return out + "}";
}

using test_support::cells_of;

// Same kind and same value: int 1 and float 1.0 differ here, infinities compare as values.
inline bool same_cell(const Cell& a, const Cell& b) {
  // The kind is checked first, so compare_cells only ever sees two cells of one kind.
  return a.index() == b.index() && compare_cells(a, b) == 0;
}

inline ::testing::AssertionResult cells_are(const Column& column,
                                            const std::vector<Cell>& expected) {
  const auto actual = cells_of(column);
  // Unequal lengths skip the loop, which keeps expected[i] in range; the loop stops at the first
  // difference. The column's declared type is not compared, so an empty column of any type matches
  // an empty list.
  bool same = actual.size() == expected.size();
  for (size_t i = 0; same && i < actual.size(); ++i) same = same_cell(actual[i], expected[i]);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(actual) << ", expected " << show(expected);
}

inline Table table_of(const std::vector<std::pair<std::string, Column>>& columns) {
  Table t;
  for (const auto& [name, column] : columns) t.set_column(name, column);
  return t;
}

}  // namespace trelmor::fixtures
