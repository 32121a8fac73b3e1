// An upload through the web tool's HTTP endpoint: `bench_webtool_upload [FILE.csv] [RUNS]`
// (default $TRELMOR_BENCH_DATA/sales_1m.csv, 5 runs). The file travels as the page sends it, a
// base64 data URL inside the JSON body of POST /api/binding/update_columns, from a cpp-httplib
// client that streams the body from memory (as a browser holds it), to a server in this process.
//
// Each run times, end to end (request sent, answer received):
//   upload        the CSV upload, which swaps the server's table;
//   refused       the same body named ".txt": received, scanned and decoded, then refused before
//                 any reading, so "upload - refused" is the CSV reading and the table swap;
// and, on a copy of the body in this thread, the server's steps one by one:
//   scan          parsing the JSON body in place (the data URL is only scanned),
//   decode        decoding the data URL's base64 in place,
//   read          reading the CSV into a table.
// "receive" is refused - scan - decode: the HTTP exchange and receiving the body.
// CPU times are the process's (client and server together) and the client thread's.
#include <httplib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_clock.h"
#include "common/io/csv_reader.h"
#include "webtool/server/http_server.h"
#include "webtool/server/request_json.h"
#include "webtool/upload/base64.h"
#include "webtool/upload/data_url.h"

using trelmor::bench::cpu_seconds;
using trelmor::bench::median;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string request_body(const std::string& data_url, const std::string& name) {
  return R"({"inputs":[")" + data_url + R"(",")" + name + R"("]})";
}

struct Exchange {
  double wall = 0, process_cpu = 0, client_cpu = 0;
  int status = -1;
  std::string answer;
};

// One POST with the body streamed from memory, as a browser sends a body it already holds.
Exchange post(int port, const std::string& body) {
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(300, 0);
  client.set_write_timeout(300, 0);
  Exchange exchange;
  const double process_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
  const double client_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
  const auto start = Clock::now();
  const auto res = client.Post(
      "/api/binding/update_columns", body.size(),
      [&body](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(body.data() + offset, length);
      },
      "application/json");
  exchange.wall = seconds_since(start);
  exchange.client_cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - client_start;
  exchange.process_cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_start;
  if (res) {
    exchange.status = res->status;
    exchange.answer = res->body.size() > 200 ? res->body.substr(res->body.size() - 200) : res->body;
  }
  return exchange;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace trelmor;
  using namespace trelmor::web;
  const char* data = std::getenv("TRELMOR_BENCH_DATA");
  const std::filesystem::path path = argc > 1 ? std::filesystem::path(argv[1])
                                     : data != nullptr
                                         ? std::filesystem::path(data) / "sales_1m.csv"
                                         : std::filesystem::path();
  if (path.empty()) {
    std::fprintf(stderr, "usage: %s [FILE.csv] [RUNS] (or set TRELMOR_BENCH_DATA)\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  const std::string file = read_file(path);
  const std::string data_url = "data:text/csv;base64," + encode_base64(file);
  const std::string upload_body = request_body(data_url, "sales.csv");
  const std::string refused_body = request_body(data_url, "sales.txt");
  std::printf("%s: %.1f MB file, %.1f MB request body\n", path.filename().c_str(),
              file.size() / 1e6, upload_body.size() / 1e6);

  std::ostringstream log;
  ServerOptions options;
  options.log = &log;
  WebServer server(options);
  const int port = server.bind("127.0.0.1", 0);
  std::thread serving([&server] { server.listen(); });
  server.wait_until_listening();

  std::vector<double> upload, upload_cpu, client_cpu, refused, scan, decode, read;
  for (int run = 0; run < runs; ++run) {
    const Exchange done = post(port, upload_body);
    const Exchange refusal = post(port, refused_body);
    if (done.status != 200 || done.answer.find("Загружен") == std::string::npos ||
        refusal.status != 200) {
      std::fprintf(stderr, "upload failed: %d %s / %d %s\n", done.status, done.answer.c_str(),
                   refusal.status, refusal.answer.c_str());
      std::quick_exit(1);
    }
    upload.push_back(done.wall);
    upload_cpu.push_back(done.process_cpu);
    client_cpu.push_back(done.client_cpu);
    refused.push_back(refusal.wall);

    std::vector<char> copy(upload_body.begin(), upload_body.end());
    auto start = Clock::now();
    RequestJsonInPlace request = parse_request_json_in_place(copy, 0);
    scan.push_back(seconds_since(start));
    start = Clock::now();
    const std::optional<std::string_view> bytes = data_url_bytes_in_place(*request.kept_text);
    decode.push_back(seconds_since(start));
    start = Clock::now();
    const Table table = read_csv_text(*bytes, "sales.csv");
    read.push_back(seconds_since(start));

    std::printf(
        "run %d: upload %.3f s (cpu %.3f s, client %.3f s), refused %.3f s; scan %.3f s, decode "
        "%.3f s, "
        "read %.3f s (%zu rows)\n",
        run + 1, upload.back(), upload_cpu.back(), client_cpu.back(), refused.back(), scan.back(),
        decode.back(), read.back(), table.row_count());
  }
  const double receive = median(refused) - median(scan) - median(decode);
  std::printf(
      "median of %d runs: upload %.3f s wall (cpu %.3f s, of which client %.3f s); "
      "receive %.3f s, scan %.3f s, decode %.3f s, read %.3f s; upload - refused %.3f s\n",
      runs, median(upload), median(upload_cpu), median(client_cpu), receive, median(scan),
      median(decode), median(read), median(upload) - median(refused));
  server.stop();
  serving.join();
  return 0;
}
