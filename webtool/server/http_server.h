#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>

#include "webtool/upload/current_table.h"

namespace trelmor::web {

struct ServerOptions {
  // Called with the page address before the server listens; empty: no browser.
  std::function<void(const std::string& url)> open_browser;
  // Where the bindings write their lines (standard output in the program).
  std::ostream* log = &std::cout;
  // The largest request body, counted after any decompression (a larger one gets 413).
  // Uploads of hundreds of megabytes travel as base64 in one request.
  size_t max_request_bytes = size_t{1} << 30;
  // The whole request head (request line and header fields) must arrive within this time,
  // however slowly it trickles in; an idle kept-alive connection also closes after it.
  std::chrono::milliseconds request_head_deadline{10000};
  // Heads with more fields, or more bytes in all, get 431. The chunk extensions and trailer
  // fields of a chunked body count towards both, as the rest of the head.
  size_t max_header_fields = 100;
  size_t max_header_bytes = size_t{64} << 10;
  // A request body may pause this long between arriving bytes, however long it takes in all;
  // a longer pause gets 408.
  std::chrono::milliseconds body_pause{30000};
  // Connections served at once (a browser opens a few per page); more are answered 503 and
  // closed.
  size_t max_connections = 64;
};

// The page server: the embedded page files by exact path, and the bindings at
// POST /api/binding/{name}. Requests whose Host is not this server are refused with 403.
// Every refusal closes its connection, so nothing sent after a refused head is ever read as a
// request; compressed request bodies are refused with 415, and heads with more than one Host or
// Origin field with 400.
class WebServer {
 public:
  explicit WebServer(ServerOptions options = {});
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds the address; port 0 takes any free port. Returns the port, or throws
  // std::runtime_error with the reason when the address cannot be bound.
  int bind(const std::string& host, int port);
  // Serves until stop(); call after bind().
  void listen();
  void stop();
  // Blocks until listen() is serving (or has ended).
  void wait_until_listening() const;

  int port() const;
  CurrentTable& current_table();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The program: asks for the browser, binds host:port and serves until the process ends.
// Throws std::runtime_error when the address cannot be bound.
void run_server(const std::string& host, int port, ServerOptions options);

}  // namespace trelmor::web
