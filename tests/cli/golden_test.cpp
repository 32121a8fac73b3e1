// Data-driven golden tests of brevandt-cli: every folder TRELMOR_GOLDEN_CASES/<area>/<case> is
// one case, run in-process exactly as the command line would run it (see
// tests/golden/README.md).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/cli/run_cli.h"
#include "tests/cli/json_compare.h"
#include "tests/support/files.h"

namespace trelmor::golden {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::ScratchFolder;

// Reads the bytes unchanged, with no newline conversion. A file that cannot be opened gives an
// empty string, which the description check in the test relies on.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes off one line ending at most, "\n" or "\r\n": "a\r\n" becomes "a", while "a\n\n" keeps one
// newline.
std::string without_final_newline(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

// One argument per line; a final newline adds no argument.
std::vector<std::string> read_args(const fs::path& path) {
  std::vector<std::string> args;
  // A case without an args file runs with its input and the output options alone.
  if (!fs::exists(path)) return args;
  std::istringstream lines(without_final_newline(read_text(path)));
  std::string line;
  while (std::getline(lines, line)) {
    // Files saved with "\r\n" give the same arguments as those with "\n". An empty line between
    // two others is kept as an empty argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    args.push_back(line);
  }
  return args;
}

// Looks exactly two levels deep, so plain files beside the areas or cases are passed over.
// Directory iteration has no set order; sorting keeps the order of the tests the same from run to
// run.
std::vector<fs::path> discover_cases() {
  std::vector<fs::path> cases;
  for (const auto& area : fs::directory_iterator(TRELMOR_GOLDEN_CASES)) {
    if (!area.is_directory()) continue;
    for (const auto& entry : fs::directory_iterator(area.path()))
      if (entry.is_directory()) cases.push_back(entry.path());
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// "<area>_<case>", e.g. sum_basic.
std::string case_test_name(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name =
      info.param.parent_path().filename().string() + "_" + info.param.filename().string();
  // GoogleTest takes only letters, digits and underscores in a parameter name, so sum/no-input
  // becomes sum_no_input. Names must also be unique: two folders of one area that differ only in
  // punctuation would clash. The cast is needed because std::isalnum is undefined for negative
  // char values.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

// The one file named input.* of the case; input.csv (absent) when there is none, for
// cases about a missing file.
fs::path input_of(const fs::path& dir) {
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().stem() == "input") inputs.push_back(entry.path());
  // A non-fatal failure: the test is marked as failed but still runs, with whichever file was
  // listed first.
  if (inputs.size() > 1) ADD_FAILURE() << dir << " holds more than one input.* file";
  return inputs.empty() ? dir / "input.csv" : inputs.front();
}

// Only the exact value "1" turns updating on; "0", "true" or an unset variable leave the
// comparison in force.
bool update_requested() {
  const char* value = std::getenv("TRELMOR_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

// Feeds the failure message only, so it tolerates a document without "tables" and shows a table
// without a name as "?".
std::vector<std::string> table_names(const json& results) {
  std::vector<std::string> names;
  if (!results.contains("tables")) return names;
  for (const json& table : results["tables"]) names.push_back(table.value("name", "?"));
  return names;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return "[" + text + "]";
}

class GoldenCase : public ::testing::TestWithParam<fs::path> {};

// Builds the argument list, runs the command once, then checks exit code, stderr, dashboard,
// stdout and result JSON in that order. The early checks are EXPECTs, so one run can report
// several of these differences together.
TEST_P(GoldenCase, MatchesExpected) {
  const fs::path dir = GetParam();
  // Every failure below names the case and what it is about.
  const std::string description = without_final_newline(read_text(dir / "description"));
  // A missing description reads as empty and stops the case here, before anything is run.
  ASSERT_FALSE(description.empty() || description.find('\n') != std::string::npos)
      << dir << " needs a one-line description file";
  SCOPED_TRACE(fs::relative(dir, TRELMOR_GOLDEN_CASES).string() + ": " + description);
  const ScratchFolder scratch;
  // Outputs go to the scratch folder, so a case folder changes only when an update is requested.
  const fs::path produced = scratch.path() / "result.json";

  // The input comes first, then the case's own arguments, then the output options, so an args file
  // needs to name neither the input nor the result path.
  std::vector<std::string> args{input_of(dir).string()};
  for (std::string& arg : read_args(dir / "args")) args.push_back(std::move(arg));
  args.insert(args.end(), {"--json", produced.string()});
  // A case with expected_dashboard.json also writes the dashboard's models.
  const fs::path expected_dashboard = dir / "expected_dashboard.json";
  const fs::path produced_dashboard = scratch.path() / "dashboard.json";
  // The presence of the file is what asks for a dashboard. An update therefore refreshes
  // expected_dashboard.json but does not create it; the file has to exist beforehand, and its
  // content does not matter then.
  if (fs::exists(expected_dashboard))
    args.insert(args.end(), {"--dashboard-json", produced_dashboard.string()});

  std::ostringstream out, err;
  const int exit_code = cli::run_cli(args, out, err);

  // Without an expected_exit file the run has to succeed with 0.
  int expected_exit = 0;
  if (fs::exists(dir / "expected_exit"))
    expected_exit = std::stoi(read_text(dir / "expected_exit"));
  EXPECT_EQ(exit_code, expected_exit) << "stderr:\n" << err.str();
  // The file holds a part of the message, not the whole of it, so paths that vary between runs can
  // be left out.
  if (fs::exists(dir / "expected_stderr")) {
    EXPECT_THAT(err.str(),
                ::testing::HasSubstr(without_final_newline(read_text(dir / "expected_stderr"))));
  } else {
    EXPECT_EQ(err.str(), "") << "a case without expected_stderr expects nothing on stderr";
  }

  if (fs::exists(expected_dashboard)) {
    // Checked ahead of the update branch, so a dashboard that was not written fails an update run
    // too.
    if (!fs::exists(produced_dashboard)) {
      ADD_FAILURE() << "no dashboard JSON was written, but the case expects one";
    } else if (update_requested()) {
      fs::copy_file(produced_dashboard, expected_dashboard, fs::copy_options::overwrite_existing);
      std::cout << "updated " << expected_dashboard << "\n";
    } else {
      const std::string text = read_text(produced_dashboard);
      if (const auto difference =
              first_json_difference(json::parse(read_text(expected_dashboard)), json::parse(text)))
        ADD_FAILURE() << "dashboard: " << *difference << "\nproduced dashboard JSON:\n" << text;
    }
  }

  const fs::path expected_path = dir / "expected.json";
  // A run that fails before writing JSON is fine as long as the case has no expected.json. The
  // return is needed because the rest parses the produced file.
  if (!fs::exists(produced)) {
    EXPECT_FALSE(fs::exists(expected_path)) << "no JSON was written, but the case expects one";
    return;
  }
  const std::string produced_text = read_text(produced);
  const json actual = json::parse(produced_text);

  std::string log_text;
  // Each log entry stands for one stdout line, so ["a", "b"] requires "a\nb\n". This comes before
  // the update branch and so holds in update runs as well.
  for (const json& line : actual.at("log")) log_text += line.get<std::string>() + "\n";
  EXPECT_EQ(out.str(), log_text) << "stdout must hold the log lines of the JSON";

  // Stores the produced bytes as they are, keeping the program's own layout, and skips the
  // comparison.
  if (update_requested()) {
    std::ofstream(expected_path, std::ios::binary) << produced_text;
    std::cout << "updated " << expected_path << "\n";
    return;
  }
  // Fatal, since a missing file would read as empty text and json::parse would throw on it.
  ASSERT_TRUE(fs::exists(expected_path))
      << "the run wrote JSON but the case has no expected.json (TRELMOR_UPDATE_GOLDEN=1 "
         "creates it from the output; review it by hand)";
  const json expected = json::parse(read_text(expected_path));
  if (const auto difference = first_json_difference(expected, actual)) {
    ADD_FAILURE() << *difference << "\nexpected tables: " << joined(table_names(expected))
                  << "\nproduced tables: " << joined(table_names(actual)) << "\nproduced JSON:\n"
                  << produced_text;
  }
}

// The folders are listed before any test runs, so a new case folder becomes a test without a
// change to this code.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenCase, ::testing::ValuesIn(discover_cases()), case_test_name);

}  // namespace
}  // namespace trelmor::golden
