#include "webtool/server/page_contract.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <utility>

#include "webtool/server/binding_table.h"
#include "webtool/upload/base64.h"

namespace trelmor::web {
namespace {

using json = nlohmann::ordered_json;

// The script is one assignment of the contract, which the page reads as it is.
TEST(PageContract, ScriptAssignsTheContract) {
  const std::string script = page_contract_script();
  const std::string prefix = "window.pallomirContract = ";
  const size_t start = script.find(prefix);
  ASSERT_NE(start, std::string::npos);
  ASSERT_TRUE(script.ends_with(";\n"));
  const std::string body =
      script.substr(start + prefix.size(), script.size() - start - prefix.size() - 2);
  EXPECT_EQ(json::parse(body), page_contract());
}

TEST(PageContract, ListsThePickersChoicesAndTheFirstStyle) {
  const json contract = page_contract();
  EXPECT_EQ(contract["chartTypes"], json::parse(R"(["Sunburst", "Treemap", "Icicle"])"));
  EXPECT_EQ(contract["aggregates"], json::parse(R"(["SUM", "COUNT", "AVG"])"));
  const json presets = {"Business (спокойный)", "Tech Style (яркий)", "Analytics (контрастный)",
                        "Dark (ночной)", "Soft (пастель)"};
  EXPECT_EQ(contract["palettePresets"], presets);
  EXPECT_EQ(contract["initialPickerStyle"],
            json::parse(R"({"backgroundColor": "white", "color": "black"})"));
}

// Each binding answers with one value per output of its wiring, and no page property is the
// output of two bindings (the page would then show whichever answered last).
TEST(PageContract, WiringMatchesWhatTheBindingsAnswer) {
  CurrentTable table;
  std::ostringstream log;
  BindingContext context{table, log};
  std::set<std::pair<std::string_view, std::string_view>> written;
  for (const Binding& binding : binding_table()) {
    SCOPED_TRACE(std::string(binding.name));
    for (const PageProperty& output : binding.outputs)
      EXPECT_TRUE(written.insert({output.component, output.property}).second)
          << output.component << "." << output.property;
    std::vector<Json> inputs(binding.input_count(), Json());
    if (binding.name == "update_columns")  // without a file it answers "no update"
      inputs = {"data:text/csv;base64," + encode_base64("A,B\nx,1\n"), "t.csv"};
    const BindingAnswer answer = binding.run(inputs, context);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->size(), binding.output_count());
  }
}

}  // namespace
}  // namespace trelmor::web
