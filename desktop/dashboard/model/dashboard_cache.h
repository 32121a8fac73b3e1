#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/table/table.h"
#include "desktop/dashboard/model/chart_model.h"
#include "desktop/dashboard/model/dashboard_inputs.h"
#include "desktop/dashboard/model/side_panel.h"

namespace trelmor::dashboard {

// Which columns a result was computed from. Columns are shared between table copies and
// copied before a write, so the same column object means the same values; the key holds
// the columns, so their addresses cannot come back for other data while it lives.
class ColumnsKey {
 public:
  ColumnsKey() = default;
  ColumnsKey(const Table& source, std::vector<std::string> names);
  // The same names, each column present or absent as in the source, and the very same object.
  bool matches(const Table& table, const std::vector<std::string>& names) const;

 private:
  Table held_;
  std::vector<std::string> names_;
  std::vector<bool> present_;
  size_t rows_ = 0;
  bool set_ = false;
};

// One kind of result for the whole table (every row of the snapshot) and for the last
// narrowed one, each with the columns it was computed from.
template <class Value>
class RememberedResults {
 public:
  const Value* find(const Table& table, const std::vector<std::string>& names) const {
    for (const std::optional<Entry>* entry : {&whole_, &last_})
      if (*entry && (*entry)->key.matches(table, names)) return &(*entry)->value;
    return nullptr;
  }
  void store(size_t whole_rows, const Table& table, std::vector<std::string> names, Value value) {
    (table.row_count() == whole_rows ? whole_ : last_) =
        Entry{ColumnsKey(table, std::move(names)), std::move(value)};
  }
  // Lets go of the narrowed table's result and the columns its key holds.
  void forget_narrowed() { last_.reset(); }

 private:
  struct Entry {
    ColumnsKey key;
    Value value;
  };
  std::optional<Entry> whole_;
  std::optional<Entry> last_;
};

// Results of the dashboard's heavy passes. A filter action that keeps every row, and the
// reset, hand in the snapshot's columns again and get their results back at once instead of
// regrouping millions of rows; a narrowing action after them keeps those. One owner per
// dashboard; a new run starts a new one.
struct DashboardCache {
  DashboardCache() = default;
  explicit DashboardCache(size_t snapshot_rows) : whole_rows(snapshot_rows) {}

  size_t whole_rows = 0;               // rows of the snapshot
  RememberedResults<Table> converted;  // the snapshot with its date column as date-times
  RememberedResults<StatisticsTables> stats;
  RememberedResults<std::optional<ChartPage>> dynamics;
  struct Side {
    SidePanelKey panel_key;
    SidePanelModel model;
  };
  RememberedResults<Side> side;
  RememberedResults<size_t> undated;  // rows without a readable date

  // Before a filter action gathers its rows: the last narrowed table's results can match
  // no later table (its columns are its own), and their keys would keep its columns alive
  // beside the new ones.
  void forget_narrowed() {
    converted.forget_narrowed();
    stats.forget_narrowed();
    dynamics.forget_narrowed();
    side.forget_narrowed();
    undated.forget_narrowed();
  }
};

// The columns each result reads.
std::vector<std::string> statistics_columns(const DashboardRoles& roles);
std::vector<std::string> dynamics_columns(const std::string& date_col);
std::vector<std::string> side_panel_columns(const DashboardRoles& roles);
// Every column of the table, then the date role (the conversion depends on which one it is).
std::vector<std::string> all_columns(const Table& table, const std::string& date_col);

}  // namespace trelmor::dashboard
