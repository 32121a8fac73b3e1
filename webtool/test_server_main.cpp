// The pallomir server for browser tests: `pallomir-test-server PORT` (0: any free port) serves
// on 127.0.0.1 without opening a browser and prints "listening on {port}" once it serves.
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/io/xls_reader_mode.h"
#include "webtool/server/http_server.h"

int main(int argc, char** argv) {
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: pallomir-test-server PORT\n";
    return 2;
  }
  try {
    trelmor::web::WebServer server;
    const int port = server.bind("127.0.0.1", std::stoi(argv[1]));
    std::thread announce([&server, port] {
      server.wait_until_listening();
      std::cout << "listening on " << port << std::endl;
    });
    server.listen();
    announce.join();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
