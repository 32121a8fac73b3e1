#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "common/table/column.h"

namespace trelmor {

// A text column of role values "STEM 000123": row i holds text codes[i] of `distinct` texts,
// interned in a shuffled order so that code order is not text order.
inline Column synthetic_text_key(std::vector<uint32_t> codes, size_t distinct, const char* stem) {
  auto dict = std::make_shared<TextDictionary>();
  char buf[64];
  for (size_t k = 0; k < distinct; ++k) {
    std::snprintf(buf, sizeof buf, "%s %06zu", stem, (k * 7919) % distinct);
    dict->intern(buf);
  }
  return Column::texts(std::move(codes), std::move(dict));
}

// `rows` values drawn uniformly from `distinct` texts.
inline Column random_text_key(size_t rows, size_t distinct, std::mt19937_64& rng,
                              const char* stem) {
  std::vector<uint32_t> codes(rows);
  for (auto& c : codes) c = static_cast<uint32_t>(rng() % distinct);
  return synthetic_text_key(std::move(codes), distinct, stem);
}

}  // namespace trelmor
