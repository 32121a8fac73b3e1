#pragma once

// A column's cells in forms that tests compare and print well.

#include <string>
#include <vector>

#include "common/table/table.h"

namespace trelmor::test_support {

inline std::vector<Cell> cells_of(const Column& c) {
  std::vector<Cell> out;
  for (size_t i = 0; i < c.size(); ++i) out.push_back(c.cell(i));
  return out;
}

// The cells as numbers, NaN where missing.
inline std::vector<double> numbers_of(const Column& c) {
  std::vector<double> out(c.size());
  for (size_t i = 0; i < c.size(); ++i) out[i] = c.number_at(i);
  return out;
}

// The cells as texts, "<missing>" where missing.
inline std::vector<std::string> texts_of(const Column& c) {
  std::vector<std::string> out(c.size());
  for (size_t i = 0; i < c.size(); ++i)
    out[i] = c.is_missing(i) ? "<missing>" : std::string(c.text_at(i));
  return out;
}

}  // namespace trelmor::test_support
