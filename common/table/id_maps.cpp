/*
 * Hands out consecutive ids from 0 to distinct keys through hash tables with linear probing. Keys
 * are kept in id order, and the slots hold id + 1 so that 0 can mean empty; rehash rebuilds the
 * slots from those keys without changing an id.
 */
#include "common/table/id_maps.h"

#include <bit>

namespace trelmor {

namespace {
// The size is a power of two so that a mask can replace the modulo: 100 expected keys give 200,
// rounded up to 256.
size_t capacity_for(size_t expected) { return std::bit_ceil(std::max<size_t>(16, expected * 2)); }
}  // namespace

U64IdMap::U64IdMap(size_t expected) {
  rehash(capacity_for(expected));
  keys_.reserve(expected);
}

void U64IdMap::rehash(size_t capacity) {
  slot_keys_.assign(capacity, 0);
  slot_ids_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (uint32_t id = 0; id < keys_.size(); ++id) {
    size_t i = mix64(keys_[id]) & mask;
    while (slot_ids_[i] != 0) i = (i + 1) & mask;
    slot_keys_[i] = keys_[id];
    slot_ids_[i] = id + 1;
  }
}

uint32_t U64IdMap::insert(uint64_t key, bool* added) {
  // Keeps at least half the slots empty, so every probe meets an empty one and stops. With 16
  // slots the ninth key triggers growth, as 9 * 2 > 16.
  if ((keys_.size() + 1) * 2 > slot_ids_.size()) rehash(slot_ids_.size() * 2);
  const size_t mask = slot_ids_.size() - 1;
  size_t i = mix64(key) & mask;
  for (; slot_ids_[i] != 0; i = (i + 1) & mask) {
    if (slot_keys_[i] == key) {
      if (added) *added = false;
      return slot_ids_[i] - 1;
    }
  }
  const auto id = static_cast<uint32_t>(keys_.size());
  keys_.push_back(key);
  slot_keys_[i] = key;
  slot_ids_[i] = id + 1;
  if (added) *added = true;
  return id;
}

uint32_t U64IdMap::find(uint64_t key) const {
  const size_t mask = slot_ids_.size() - 1;
  // Emptiness is judged by slot_ids_ alone, so key 0 is an ordinary key.
  for (size_t i = mix64(key) & mask; slot_ids_[i] != 0; i = (i + 1) & mask)
    if (slot_keys_[i] == key) return slot_ids_[i] - 1;
  return kNotFound;
}

CellIdMap::CellIdMap(size_t expected) {
  rehash(capacity_for(expected));
  keys_.reserve(expected);
  hashes_.reserve(expected);
}

void CellIdMap::rehash(size_t capacity) {
  slot_ids_.assign(capacity, 0);
  const size_t mask = capacity - 1;
  for (uint32_t id = 0; id < keys_.size(); ++id) {
    // Uses the stored hashes, so growing does not hash the cells again.
    size_t i = hashes_[id] & mask;
    while (slot_ids_[i] != 0) i = (i + 1) & mask;
    slot_ids_[i] = id + 1;
  }
}

uint32_t CellIdMap::insert(const CellView& key, bool* added) {
  if ((keys_.size() + 1) * 2 > slot_ids_.size()) rehash(slot_ids_.size() * 2);
  const uint64_t h = hash_view(key);
  const size_t mask = slot_ids_.size() - 1;
  size_t i = h & mask;
  for (; slot_ids_[i] != 0; i = (i + 1) & mask) {
    const uint32_t id = slot_ids_[i] - 1;
    // Comparing hashes first spares most full comparisons; equal hashes alone do not prove equal
    // cells.
    if (hashes_[id] == h && views_equal(keys_[id], key)) {
      if (added) *added = false;
      return id;
    }
  }
  const auto id = static_cast<uint32_t>(keys_.size());
  keys_.push_back(key);
  hashes_.push_back(h);
  slot_ids_[i] = id + 1;
  if (added) *added = true;
  return id;
}

uint32_t CellIdMap::find(const CellView& key) const {
  if (key.kind == CellView::Kind::Missing) return kNotFound;
  const uint64_t h = hash_view(key);
  const size_t mask = slot_ids_.size() - 1;
  for (size_t i = h & mask; slot_ids_[i] != 0; i = (i + 1) & mask) {
    const uint32_t id = slot_ids_[i] - 1;
    if (hashes_[id] == h && views_equal(keys_[id], key)) return id;
  }
  return kNotFound;
}

}  // namespace trelmor
