#pragma once

#include <optional>
#include <string>

#include "desktop/cli/cli_arguments.h"

namespace trelmor::cli {

// The refusal when the outputs would overwrite the input or one another (the same file
// under any spelling, links followed), else nullopt. Checked before any work.
std::optional<std::string> output_path_conflict(const CliArguments& arguments);

}  // namespace trelmor::cli
