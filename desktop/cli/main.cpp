// brevandt-cli: the analysis engine of the desktop program as a batch runner.
#include <iostream>
#include <string>
#include <vector>

#include "common/io/xls_reader_mode.h"
#include "common/memory/large_buffers.h"
#include "desktop/cli/run_cli.h"

int main(int argc, char** argv) {
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  trelmor::keep_large_buffers_for_reuse();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return trelmor::cli::run_cli(args, std::cout, std::cerr);
}
