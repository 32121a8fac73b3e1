// Timings of the web tool: `webtool_timings BIG.csv SMALL.csv`.
//   1. update_graph with three levels on BIG (its table read once, outside the timing);
//   2. 200 parallel chart requests on SMALL over HTTP.
// The upload through the HTTP endpoint has its own program, bench_webtool_upload.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "common/io/csv_reader.h"
#include "webtool/hierarchy/update_graph.h"
#include "webtool/server/binding_table.h"
#include "webtool/server/http_server.h"
#include "webtool/upload/base64.h"

using namespace trelmor;
using namespace trelmor::web;
using Clock = std::chrono::steady_clock;

namespace {

// steady_clock is monotonic, so a change of the system time cannot distort the result.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string read_file(const char* path) {
  // Binary mode keeps the bytes as they are on disk, without line-end translation.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// These must match header names in the CSV files; they are the category, region and product
// columns of the generated sales tables.
const Json kLevels = Json::array({"Категория", "Регион", "Товар"});

}  // namespace

// Returns 2 for wrong usage, 1 if a chart request failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: webtool_timings BIG.csv SMALL.csv\n";
    return 2;
  }
  const std::string big = read_file(argv[1]);
  const std::string small = read_file(argv[2]);

  {
    // All five runs share this one parsed table, which is released at the end of the block, before
    // the server part begins.
    auto table = std::make_shared<const Table>(read_csv_text(big, "big.csv"));
    const ChartRequest request{
        {"Категория", "Регион", "Товар"}, "Сумма", "Treemap", "SUM", "", "light"};
    std::ostringstream log;
    // Each run is printed separately, so a slower first run stays visible.
    for (int run = 0; run < 5; ++run) {
      const auto start = Clock::now();
      const Json figure = update_graph(request, table, log);
      std::cout << "update_graph, " << table->row_count() << " rows, "
                << figure["data"][0]["ids"].size() << " nodes: " << ms_since(start) << " ms\n";
    }
  }

  // The server gets a pointer to this stream, so it is declared first and therefore destroyed
  // after the server.
  std::ostringstream log;
  ServerOptions options;
  options.log = &log;
  WebServer server(options);
  // Port 0 lets the system choose a free port, and bind returns the one to connect to.
  const int port = server.bind("127.0.0.1", 0);
  // listen blocks until stop is called, so it needs a thread of its own.
  std::thread serving([&server] { server.listen(); });
  server.wait_until_listening();
  // Each call makes its own client, so parallel requests do not share a connection.
  const auto post = [port](const std::string& name, const Json& inputs) {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(120, 0);
    return client.Post(("/api/binding/" + name).c_str(), Json{{"inputs", inputs}}.dump(),
                       "application/json");
  };

  // The chart requests below carry no table data, so this upload has to come first; it is outside
  // the timing.
  post("update_columns",
       Json::array({"data:text/csv;base64," + encode_base64(small), "small.csv"}));
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  // The clock starts before the threads are created, so their start-up is part of the figure.
  const auto start = Clock::now();
  for (int i = 0; i < 200; ++i) {
    // i is captured by value because the loop changes it while the threads run.
    clients.emplace_back([&, i] {
      // i % 3 spreads the requests as 67 SUM, 67 COUNT and 66 AVG.
      const char* aggregates[] = {"SUM", "COUNT", "AVG"};
      const auto res =
          post("update_graph",
               Json::array({kLevels, "Сумма", "Sunburst", aggregates[i % 3], nullptr, "dark"}));
      // The tests run left to right, so the body is parsed only for a 200 response.
      if (!res || res->status != 200 || Json::parse(res->body)["outputs"][0]["data"].empty()) {
        std::cerr << "request " << i << ": "
                  << (res ? std::to_string(res->status) : httplib::to_string(res.error())) << "\n";
        ++failures;
      }
    });
  }
  // Joining first makes both the elapsed time and the failure count final.
  for (std::thread& client : clients) client.join();
  std::cout << "200 parallel chart requests on the small table: " << ms_since(start) << " ms, "
            << failures.load() << " failures\n";
  // stop must come before join, which would otherwise wait for listen forever.
  server.stop();
  serving.join();
  return failures.load() == 0 ? 0 : 1;
}
