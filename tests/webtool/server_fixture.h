/*
 * Runs a WebServer on its own thread from constructor to destructor, so that a test can send
 * requests as soon as the object exists. Whatever options are passed in, the log goes to log_,
 * where log() reads it.
 */
#pragma once

// A page server on a free loopback port for the duration of one test.

#include <httplib.h>

#include <sstream>
#include <string>
#include <thread>

#include "webtool/server/binding_table.h"
#include "webtool/server/http_server.h"

namespace trelmor::web::testing_support {

class RunningServer {
 public:
  explicit RunningServer(size_t max_request_bytes = ServerOptions().max_request_bytes)
      : RunningServer(limited_to(max_request_bytes)) {}
  explicit RunningServer(ServerOptions options) : server_(logging_to_this(std::move(options))) {
    // Port 0 lets the system pick a free port, known once bind returns. Waiting at the end keeps a
    // first request from coming before the server listens.
    port_ = server_.bind("127.0.0.1", 0);
    thread_ = std::thread([this] { server_.listen(); });
    server_.wait_until_listening();
  }
  ~RunningServer() {
    // The order matters: join() waits for listen() to return, which stop() brings about.
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string log() const { return log_.str(); }
  CurrentTable& table() { return server_.current_table(); }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    return client;
  }

  // POST /api/binding/{name} with {"inputs": inputs}.
  httplib::Result call(const std::string& name, const Json& inputs) const {
    httplib::Client c = client();
    return c.Post(("/api/binding/" + name).c_str(), Json{{"inputs", inputs}}.dump(),
                  "application/json");
  }

 private:
  static ServerOptions limited_to(size_t max_request_bytes) {
    ServerOptions o;
    o.max_request_bytes = max_request_bytes;
    return o;
  }
  ServerOptions logging_to_this(ServerOptions o) {
    o.log = &log_;
    return o;
  }

  // Declared before server_, which is given its address, so it is built first and destroyed later.
  std::ostringstream log_;
  WebServer server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace trelmor::web::testing_support
