#include "common/io/detail/csv_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelmor {
namespace {

// The fields of each record of `text`, each record kept to at most `most_fields + 1` fields.
std::vector<std::vector<std::string>> records_of(const std::string& text, size_t most_fields) {
  std::vector<std::vector<std::string>> out;
  CsvRecords records(text, 0, most_fields);
  while (records.next() == CsvRecords::Step::Record) {
    std::vector<std::string> fields;
    for (size_t i = 0; i < records.field_count(); ++i) fields.emplace_back(records.field(i));
    out.push_back(fields);
  }
  return out;
}

// A record of more fields than asked for keeps the first of them and one more, and the next
// record starts where it should: the fields past those are split but not kept.
TEST(CsvRecords, KeepsNoMoreFieldsThanAskedFor) {
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "\"q" + std::to_string(i) + "\"\"\",";
  struct Case {
    std::string text;
    size_t most_fields;
    std::vector<std::vector<std::string>> records;
  };
  const std::vector<Case> cases = {
      {"a,b,c,d\nx\n", 2, {{"a", "b", "c"}, {"x"}}},
      {"a,b,c,d\nx\n", SIZE_MAX, {{"a", "b", "c", "d"}, {"x"}}},
      {"a,\"b\"\"c\",\"d\",e\r\ny,z", 1, {{"a", "b\"c"}, {"y", "z"}}},
      {std::string(100000, ',') + "\n1,2\n", 3, {{"", "", "", ""}, {"1", "2"}}},
      {many + "\nend\n", 1, {{"q0\"", "q1\""}, {"end"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(records_of(c.text, c.most_fields), c.records);
  }
}

}  // namespace
}  // namespace trelmor
