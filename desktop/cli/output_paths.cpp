#include "desktop/cli/output_paths.h"

#include <vector>

#include "common/io/file_identity.h"

namespace trelmor::cli {

namespace {

struct NamedPath {
  std::string option;
  std::string path;
  std::optional<FileIdentity> identity;
};

}  // namespace

std::optional<std::string> output_path_conflict(const CliArguments& a) {
  std::vector<NamedPath> outputs;
  const std::pair<const char*, const std::optional<std::string>*> given[] = {
      {"--json", &a.json_path},
      {"--report", &a.report_path},
      {"--plain-report", &a.plain_report_path},
      {"--dashboard-json", &a.dashboard_json_path}};
  for (const auto& [option, path] : given)
    if (*path) outputs.push_back({option, **path, file_identity(**path)});

  const std::optional<FileIdentity> input = file_identity(a.input);
  for (size_t i = 0; i < outputs.size(); ++i) {
    if (!outputs[i].identity) continue;
    if (input && input->new_name.empty() && !input->character_device &&
        *outputs[i].identity == *input)
      return outputs[i].option + " " + outputs[i].path +
             " is the input file: writing it would destroy the table being read";
    for (size_t j = 0; j < i; ++j)
      if (outputs[j].identity == outputs[i].identity && !outputs[i].identity->character_device)
        return outputs[j].option + " and " + outputs[i].option + " name the same file (" +
               outputs[i].path + "): one output would overwrite the other";
  }
  return std::nullopt;
}

}  // namespace trelmor::cli
