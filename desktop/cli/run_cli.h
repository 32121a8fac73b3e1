#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace trelmor::cli {

// Exit statuses of brevandt-cli.
inline constexpr int kExitSuccess = 0;
inline constexpr int kExitReadFailure = 1;  // INPUT unreadable, or OUT.json not writable
inline constexpr int kExitUsage = 2;        // bad arguments, unknown column, refused run
inline constexpr int kExitRunFailure = 3;   // the analysis stopped on a failure

// The batch runner: `args` are the arguments after the program name. Log lines go to `out`
// one per line as the run writes them, or to `err` when an output is written to the
// program's standard output; messages for the user go to `err`.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace trelmor::cli
