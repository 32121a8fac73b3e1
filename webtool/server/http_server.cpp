#include "webtool/server/http_server.h"

#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <httplib.h>

#include "webtool/page/asset_response.h"
#include "webtool/server/binding_table.h"
#include "webtool/server/request_body.h"
#include "webtool/server/request_guard.h"
#include "webtool/server/request_json.h"

namespace trelmor::web {

namespace {

// Sized content providers are never compressed: brotli at top quality on large bodies costs
// seconds per response.
void send_uncompressed(httplib::Response& res, std::string body, const char* content_type) {
  auto shared = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(shared->size(), content_type,
                           [shared](size_t offset, size_t length, httplib::DataSink& sink) {
                             sink.write(shared->data() + offset, std::min(length, shared->size() - offset));
                             return true;
                           });
}

void send_error(httplib::Response& res, int status, const std::string& message) {
  res.status = status;
  send_uncompressed(res, Json{{"error", message}}.dump(), "application/json");
}

void send_asset(const AssetResponse& asset, httplib::Response& res) {
  res.status = asset.status;
  for (const auto& [name, value] : asset.headers) res.set_header(name, value);
  if (asset.status == 304) return;
  const std::string_view bytes = asset.body;
  res.set_content_provider(bytes.size(), std::string(asset.content_type),
                           [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                             sink.write(bytes.data() + offset, std::min(length, bytes.size() - offset));
                             return true;
                           });
}

// SO_REUSEADDR only: without SO_REUSEPORT a second server cannot share a port in use.
void socket_options(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The library listens with a backlog of 5, which drops connections when a few hundred
// requests arrive at once; listening again on the bound socket raises it.
constexpr int kListenBacklog = 1024;

}  // namespace

struct WebServer::Impl {
  ServerOptions options;
  httplib::Server server;
  CurrentTable table;
  std::atomic<int> port{0};
  socket_t socket = INVALID_SOCKET;

  // The binding requests. The body is read here rather than by the library, so that an upload
  // of hundreds of megabytes lands once in memory sized for it and its data URL is never copied.
  void handle_binding(const httplib::Request& req, httplib::Response& res,
                      const httplib::ContentReader& reader) {
    const std::string name = req.matches[1].str();
    const Binding* binding = find_binding(name);
    std::optional<std::pair<int, std::string>> refusal;
    const std::string host = req.get_header_value("Host");
    if (req.has_header("Origin") && !origin_allowed(req.get_header_value("Origin"), host))
      refusal = {403, "foreign origin"};
    else if (!is_json_content_type(req.get_header_value("Content-Type")))
      refusal = {415, "the body must be application/json"};
    else if (binding == nullptr)
      refusal = {400, "unknown binding: " + name};
    if (refusal) {
      // Read to its end all the same: the connection may carry a next request.
      if (discard_body(req, reader, res)) send_error(res, refusal->first, refusal->second);
      return;
    }

    RequestBody body(options.max_request_bytes);
    switch (receive_body(req, reader, body)) {
      case BodyReading::Complete: break;
      case BodyReading::Failed: return;
      case BodyReading::TooLarge: res.status = 413; return;
    }
    RequestJsonInPlace request;
    try {
      request = parse_request_json_in_place(body.bytes(), binding->long_text_input);
    } catch (const RequestJsonError& e) {
      return send_error(res, 400, std::string("malformed JSON: ") + e.what());
    }
    Json& document = request.document;
    if (!document.is_object() || !document.contains("inputs") || !document["inputs"].is_array())
      return send_error(res, 400, "the body must be an object with an \"inputs\" list");
    const std::vector<Json> inputs = std::move(document["inputs"].get_ref<Json::array_t&>());
    if (inputs.size() != binding->input_count)
      return send_error(res, 400, std::string(binding->name) + " takes " +
                                      std::to_string(binding->input_count) + " inputs, not " +
                                      std::to_string(inputs.size()));
    BindingAnswer answer;
    try {
      BindingContext context{table, *options.log, request.kept_text};
      answer = binding->run(inputs, context);
    } catch (const BindingInputError& e) {
      return send_error(res, 400, e.what());
    }
    const Json reply = answer ? Json{{"outputs", std::move(*answer)}} : Json{{"noUpdate", true}};
    send_uncompressed(res, reply.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
  }

  void configure() {
    server.set_socket_options([this](socket_t sock) {
      socket_options(sock);
      socket = sock;
    });
    server.set_payload_max_length(options.max_request_bytes);
    server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (host_allowed(req.get_header_value("Host"), port.load())) return httplib::Server::HandlerResponse::Unhandled;
      send_error(res, 403, "unknown host");
      return httplib::Server::HandlerResponse::Handled;
    });
    server.Get(".*", [](const httplib::Request& req, httplib::Response& res) {
      send_asset(asset_response(req.path, {req.get_header_value("Accept-Encoding"),
                                           req.get_header_value("If-None-Match")}),
                 res);
    });
    server.Post("/api/binding/([^/]*)",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { handle_binding(req, res, reader); });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
      std::string message = "internal error";
      try {
        std::rethrow_exception(error);
      } catch (const std::exception& e) {
        message += std::string(": ") + e.what();
      } catch (...) {
      }
      send_error(res, 500, message);
    });
  }
};

WebServer::WebServer(ServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  impl_->configure();
}

WebServer::~WebServer() { stop(); }

int WebServer::bind(const std::string& host, int port) {
  errno = 0;
  int bound = port;
  if (port == 0) {
    bound = impl_->server.bind_to_any_port(host);
    if (bound < 0) bound = 0;
  } else if (!impl_->server.bind_to_port(host, port)) {
    bound = 0;
  }
  if (bound == 0) {
    const int error = errno;
    throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) +
                             (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
  if (impl_->socket != INVALID_SOCKET) ::listen(impl_->socket, kListenBacklog);
  impl_->port = bound;
  return bound;
}

void WebServer::listen() { impl_->server.listen_after_bind(); }

void WebServer::stop() {
  if (impl_ && impl_->server.is_running()) impl_->server.stop();
}

void WebServer::wait_until_listening() const {
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

int WebServer::port() const { return impl_->port; }

CurrentTable& WebServer::current_table() { return impl_->table; }

void run_server(const std::string& host, int port, ServerOptions options) {
  std::function<void(const std::string&)> open_browser = options.open_browser;
  WebServer server(std::move(options));
  if (open_browser) open_browser("http://" + host + ":" + std::to_string(port));
  server.bind(host, port);
  server.listen();
}

}  // namespace trelmor::web
