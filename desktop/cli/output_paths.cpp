/*
 * Compares the output paths with the input, with one another and with standard output by the file
 * they lead to, not by spelling. One check returns a refusal text, the other tells whether log
 * lines would mix into an output. Each holds or uses its own list of the four optional paths, so a
 * new output option belongs in both lists.
 */
#include "desktop/cli/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "common/io/file_identity.h"

namespace trelmor::cli {

namespace {

struct NamedPath {
  std::string option;
  std::string path;
  std::optional<FileIdentity> identity;
};

// The pointers lead into the arguments, which must outlive the returned list.
std::vector<const std::string*> output_paths(const CliArguments& a) {
  std::vector<const std::string*> paths;
  for (const auto* path :
       {&a.json_path, &a.report_path, &a.plain_report_path, &a.dashboard_json_path})
    if (*path) paths.push_back(&**path);
  return paths;
}

bool is_null_device(const struct stat& info) {
  // Device numbers are compared, so another node for the same device counts too.
  struct stat null_device {};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && info.st_rdev == null_device.st_rdev;
}

}  // namespace

bool an_output_is_standard_output(const CliArguments& a) {
  struct stat standard_output {};
  if (::fstat(STDOUT_FILENO, &standard_output) != 0 || is_null_device(standard_output))
    return false;
  for (const std::string* path : output_paths(a)) {
    // stat, not the save's link walk: /dev/stdout leads through /proc/self/fd/1, whose link
    // text ("pipe:[…]") only the kernel can follow.
    struct stat info {};
    // A path that does not exist yet fails stat and so cannot be standard output.
    if (::stat(path->c_str(), &info) == 0 && info.st_dev == standard_output.st_dev &&
        info.st_ino == standard_output.st_ino)
      return true;
  }
  return false;
}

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
    // Without an identity there is nothing to compare, so the path raises no conflict.
    if (!outputs[i].identity) continue;
    if (input && input->new_name.empty() && !input->character_device &&
        *outputs[i].identity == *input)
      return outputs[i].option + " " + outputs[i].path +
             " is the input file: writing it would destroy the table being read";
    // Looking only at earlier outputs tests each pair once and names the options in list order.
    // Character devices are exempt, so two outputs may both go to /dev/null.
    for (size_t j = 0; j < i; ++j)
      if (outputs[j].identity == outputs[i].identity && !outputs[i].identity->character_device)
        return outputs[j].option + " and " + outputs[i].option + " name the same file (" +
               outputs[i].path + "): one output would overwrite the other";
  }
  return std::nullopt;
}

}  // namespace trelmor::cli
