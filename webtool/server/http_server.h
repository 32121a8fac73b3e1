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
  // Connections served at once (a browser opens a few per page). When all are taken, a new
  // connection takes the place of the one moving its request along most slowly (bytes per
  // second since its request began, judged over at least `pace_window`), so no client can keep
  // the page out by trickling, idling or holding connections open. Only when none can give way
  // is a new connection answered 503 and closed.
  size_t max_connections = 64;
  std::chrono::milliseconds pace_window{1000};
  // The bytes all unanswered request bodies may hold together, as they arrive; a body that
  // would pass it gets 503 (413 when it could never fit).
  size_t max_bodies_in_flight_bytes = size_t{2} << 30;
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
