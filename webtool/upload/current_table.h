#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "common/table/table.h"

namespace trelmor::web {

// The server's one shared table. It is only ever replaced whole: a new table is built
// completely, then swapped in under the lock, so each reader holds either the old table or
// the new one, and a table once shared is never changed.
class CurrentTable {
 public:
  CurrentTable() : table_(std::make_shared<const Table>()) {}

  std::shared_ptr<const Table> get() const {
    const std::lock_guard lock(mutex_);
    return table_;
  }

  void replace(std::shared_ptr<const Table> table) {
    std::shared_ptr<const Table> previous;
    {
      const std::lock_guard lock(mutex_);
      previous = std::exchange(table_, std::move(table));
    }
    // The previous table (possibly large) is released outside the lock.
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Table> table_;
};

}  // namespace trelmor::web
