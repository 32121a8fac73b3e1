#pragma once

#include <cstdint>
#include <vector>

#include "common/table/cell_view.h"

namespace trelmor {

// Open-addressed maps that hand out dense ids (0, 1, 2, ...) to keys in order of first
// insertion. Used to turn values into small integers for grouping, joins and distinct.

class U64IdMap {
 public:
  static constexpr uint32_t kNotFound = UINT32_MAX;

  explicit U64IdMap(size_t expected = 0);
  // The id of key; a new key gets the next id and sets *added.
  uint32_t insert(uint64_t key, bool* added = nullptr);
  uint32_t find(uint64_t key) const;
  size_t size() const { return keys_.size(); }
  // Keys by id.
  const std::vector<uint64_t>& keys() const { return keys_; }

 private:
  void rehash(size_t capacity);

  std::vector<uint64_t> slot_keys_;
  std::vector<uint32_t> slot_ids_;  // id + 1; 0 = empty
  std::vector<uint64_t> keys_;
};

// Keys are cell views compared with views_equal; the viewed columns must outlive the map.
class CellIdMap {
 public:
  static constexpr uint32_t kNotFound = UINT32_MAX;

  explicit CellIdMap(size_t expected = 0);
  uint32_t insert(const CellView& key, bool* added = nullptr);
  uint32_t find(const CellView& key) const;
  size_t size() const { return keys_.size(); }

 private:
  void rehash(size_t capacity);

  std::vector<uint32_t> slot_ids_;  // id + 1; 0 = empty
  std::vector<CellView> keys_;
  std::vector<uint64_t> hashes_;
};

}  // namespace trelmor
