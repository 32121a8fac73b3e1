#pragma once

#include <optional>
#include <string>

#include "desktop/cli/cli_arguments.h"

namespace trelmor::cli {

// The refusal when the outputs would overwrite the input or one another (the same file
// under any spelling, links followed), else nullopt. Checked before any work.
std::optional<std::string> output_path_conflict(const CliArguments& arguments);

// Whether an output is the program's standard output (`--json /dev/stdout`, or the file that
// standard output is redirected to): its log lines must then go elsewhere, or they would be
// mixed into that output. The null device takes every output without mixing anything.
bool an_output_is_standard_output(const CliArguments& arguments);

}  // namespace trelmor::cli
