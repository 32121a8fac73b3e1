#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/table/table.h"

namespace trelmor::analysis {

// Result tables by name, in insertion order. Storing under a present name replaces the
// table and keeps the name's place. Stored tables are never changed afterwards.
class ResultsStorage {
 public:
  void store(const std::string& name, Table table);
  bool contains(std::string_view name) const;
  // Throws AnalysisError for an absent name.
  const Table& get(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }
  bool empty() const { return names_.empty(); }
  size_t size() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
  std::vector<Table> tables_;
};

// The 22 result-table names in their canonical order.
const std::vector<std::string>& sheet_order();

// The description of a result table: the first catalogue entry whose name equals the given
// name or occurs inside it; "Дополнительные данные" when none does.
std::string get_single_sheet_description(std::string_view name);

// The catalogue names present in the storage in canonical order, then any other names in
// insertion order.
std::vector<std::string> presentation_order(const ResultsStorage& storage);

}  // namespace trelmor::analysis
