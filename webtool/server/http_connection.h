#pragma once

#include <cstddef>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>

#include "webtool/server/body_budget.h"
#include "webtool/server/connection_slots.h"
#include "webtool/server/http_server.h"

namespace trelmor::web {

// What every connection of one server shares.
struct ConnectionContext {
  const ServerOptions& options;
  CurrentTable& table;
  int port;
  // Where the bindings run, so that the thread serving the connections never waits for one.
  boost::asio::thread_pool& bindings;
  // The connections served now, against ServerOptions::max_connections.
  ConnectionSlots& slots;
  // What the unanswered request bodies hold, against ServerOptions::max_bodies_in_flight_bytes.
  BodyBudget& body_budget;
};

// Serves the requests of one accepted connection until it closes; when no connection can give
// way to it, answers 503 instead. Connections wait on the calling io_context without holding a
// thread, so slow clients cannot starve the others.
void serve_connection(boost::asio::ip::tcp::socket socket, ConnectionContext& context);

}  // namespace trelmor::web
