// pallomir: the local hierarchy-chart web tool on http://127.0.0.1:8050.
#include <iostream>
#include <stdexcept>

#include "common/io/xls_reader_mode.h"
#include "webtool/server/browser_launch.h"
#include "webtool/server/http_server.h"

int main(int argc, char** argv) {
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  // The program reads no arguments.
  trelmor::web::ServerOptions options;
  options.open_browser = trelmor::web::open_in_default_browser;
  try {
    trelmor::web::run_server("127.0.0.1", 8050, std::move(options));
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
