#pragma once

#include <atomic>
#include <cstddef>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include "webtool/server/http_server.h"

namespace trelmor::web {

// What every connection of one server shares.
struct ConnectionContext {
  const ServerOptions& options;
  CurrentTable& table;
  int port;
  // Where the bindings run, so that the thread serving the connections never waits for one.
  boost::asio::thread_pool& bindings;
  // Connections being served now, against ServerOptions::max_connections.
  std::atomic<size_t>& open_connections;
};

// Serves the requests of one accepted connection until it closes; past the connection limit,
// answers 503 instead. Connections wait on the calling io_context without holding a thread, so
// slow clients cannot starve the others.
void serve_connection(boost::asio::ip::tcp::socket socket, ConnectionContext& context);

}  // namespace trelmor::web
