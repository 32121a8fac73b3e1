#include "webtool/server/http_server.h"

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include "webtool/server/http_connection.h"

namespace trelmor::web {

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Room for a few hundred requests arriving at once.
constexpr int kListenBacklog = 1024;
constexpr unsigned kBindingThreads = 4;
// How long accepting rests after it failed.
constexpr std::chrono::milliseconds kAcceptPause{100};

}  // namespace

struct WebServer::Impl {
  ServerOptions options;
  CurrentTable table;
  // Declared before the io_context: connections it still holds when it goes count themselves
  // out of these.
  std::optional<ConnectionSlots> slots;
  std::optional<BodyBudget> body_budget;
  std::optional<ConnectionContext> context;
  net::io_context connections{1};
  tcp::acceptor acceptor{connections};
  net::steady_timer accept_pause{connections};
  // Declared after the io_context, so its threads end before the io_context goes.
  net::thread_pool bindings{kBindingThreads};
  std::atomic<bool> listening{false};

  void accept() {
    acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
      if (!acceptor.is_open()) return;
      if (ec) return accept_later();
      serve_connection(std::move(socket), *context);
      accept();
    });
  }

  // Accepting fails above all when the process has run out of descriptors. The connection
  // stays queued, so trying again at once would fail again at once, spinning a core until a
  // descriptor comes free.
  void accept_later() {
    accept_pause.expires_after(kAcceptPause);
    accept_pause.async_wait([this](boost::system::error_code ec) {
      if (!ec) accept();
    });
  }
};

WebServer::WebServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->slots.emplace(impl_->options.max_connections, impl_->options.pace_window);
  impl_->body_budget.emplace(impl_->options.max_bodies_in_flight_bytes);
}

WebServer::~WebServer() {
  stop();
  impl_->bindings.join();
}

int WebServer::bind(const std::string& host, int port) {
  boost::system::error_code ec;
  const net::ip::address address = net::ip::make_address(host, ec);
  tcp::acceptor& acceptor = impl_->acceptor;
  if (!ec) acceptor.open(address.is_v6() ? tcp::v6() : tcp::v4(), ec);
  // Reusing the address lets a restarted server bind while old connections linger; a second
  // server still cannot take a port in use.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(tcp::endpoint(address, static_cast<unsigned short>(port)), ec);
  if (!ec) acceptor.listen(kListenBacklog, ec);
  if (ec) {
    boost::system::error_code ignored;
    acceptor.close(ignored);
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " +
                             ec.message());
  }
  const int bound = acceptor.local_endpoint().port();
  impl_->context.emplace(ConnectionContext{impl_->options, impl_->table, bound, impl_->bindings,
                                           *impl_->slots, *impl_->body_budget});
  return bound;
}

void WebServer::listen() {
  if (impl_->context) impl_->accept();
  impl_->listening = true;
  impl_->connections.run();
}

void WebServer::stop() { impl_->connections.stop(); }

void WebServer::wait_until_listening() const {
  while (!impl_->listening) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

int WebServer::port() const { return impl_->context ? impl_->context->port : 0; }

CurrentTable& WebServer::current_table() { return impl_->table; }

void run_server(const std::string& host, int port, ServerOptions options) {
  std::function<void(const std::string&)> open_browser = options.open_browser;
  WebServer server(std::move(options));
  if (open_browser) open_browser("http://" + host + ":" + std::to_string(port));
  server.bind(host, port);
  server.listen();
}

}  // namespace trelmor::web
