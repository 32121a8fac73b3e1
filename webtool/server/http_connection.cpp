#include "webtool/server/http_connection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "webtool/server/binding_endpoint.h"
#include "webtool/server/request_body.h"
#include "webtool/server/request_guard.h"
#include "webtool/server/static_files.h"

namespace trelmor::web {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

// A body may pause this long between pieces; an answer may take this long to send.
constexpr std::chrono::seconds kBodyPause{30};
constexpr std::chrono::seconds kAnswerTime{60};
// After a refusal, what the client still sends is read and dropped for this long, so that
// closing the connection does not reset it before the client has read the refusal.
constexpr std::chrono::seconds kLinger{2};
constexpr size_t kBodyPiece = size_t{1} << 20;
constexpr size_t kLargestRead = size_t{64} << 10;
constexpr std::string_view kBindingPrefix = "/api/binding/";

using Parser = http::request_parser<http::buffer_body>;

// A malformed request, as opposed to a client that left or took too long.
bool is_parse_error(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(net::ip::tcp::socket socket, ConnectionContext& context)
      : stream_(std::move(socket)), context_(context) {}

  void read_head() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(context_.options.max_header_bytes));
    // Judged once the head is known: a too long body is refused after a foreign host.
    // (Boost 1.74 compares a length with an absent limit as larger: no boost::none here.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(context_.options.request_head_deadline);
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->on_head(ec); });
  }

 private:
  void on_head(beast::error_code ec) {
    if (ec == http::error::header_limit) return refuse(431, "the request head is too large");
    if (is_parse_error(ec)) return refuse(400, "malformed request");
    if (ec) return close();  // the deadline passed, or the client left
    const auto& request = parser_->get();
    HeaderFields headers;
    for (const auto& field : request)
      headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    if (headers.size() > context_.options.max_header_fields)
      return refuse(431, "too many header fields");
    if (!host_allowed(header_value(headers, "Host"), context_.port))
      return refuse(403, "unknown host");
    if (is_compressed_body(header_value(headers, "Content-Encoding"),
                           header_value(headers, "Transfer-Encoding")))
      return refuse(415, "compressed request bodies are not accepted");

    const std::string_view target(request.target().data(), request.target().size());
    const std::string_view path = target.substr(0, target.find('?'));
    const bool head_only = request.method() == http::verb::head;
    if (request.method() == http::verb::get || head_only) {
      // A body that came with it is not read, so the connection cannot carry another request.
      return respond(serve_static_file(path, headers), head_only, parser_->is_done());
    }
    if (request.method() != http::verb::post || !path.starts_with(kBindingPrefix))
      return refuse(404, "not found");
    const std::string_view name = path.substr(kBindingPrefix.size());
    if (std::optional<Reply> refusal = refuse_binding_request(name, headers))
      return refuse(std::move(*refusal));
    const size_t limit = context_.options.max_request_bytes;
    if (parser_->content_length().value_or(0) > limit)
      return refuse(413, "the request body is too large");
    parser_->body_limit(limit);
    binding_ = find_binding(name);
    // Room for the largest piece the parser reads at once; the head's buffer would make it read
    // a body of hundreds of megabytes a few kilobytes at a time.
    buffer_.reserve(kLargestRead);
    body_.emplace(limit);
    try {
      if (parser_->content_length())
        body_->reserve(static_cast<size_t>(*parser_->content_length()));
    } catch (const std::bad_alloc&) {
      return refuse(413, "no memory for the request body");
    }
    if (equals_ignoring_ascii_case(header_value(headers, "Expect"), "100-continue"))
      return send_continue();
    read_body();
  }

  void send_continue() {
    continue_.emplace(http::status::continue_, parser_->get().version());
    stream_.expires_after(kAnswerTime);
    http::async_write(stream_, *continue_,
                      [self = shared_from_this()](beast::error_code ec, size_t) {
                        if (ec) return self->close();
                        self->read_body();
                      });
  }

  void read_body() {
    if (parser_->is_done()) return run_binding();
    std::span<char> room;
    try {
      room = body_->spare(kBodyPiece);
    } catch (const std::bad_alloc&) {
      return refuse(413, "no memory for the request body");
    }
    // At the limit, a byte of scratch room: any byte that lands there is one too many.
    if (room.empty()) room = overflow_;
    auto& piece = parser_->get().body();
    piece.data = room.data();
    piece.size = room.size();
    piece.more = true;
    stream_.expires_after(kBodyPause);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this(), room](beast::error_code ec, size_t) {
                       self->on_body_piece(ec, room);
                     });
  }

  void on_body_piece(beast::error_code ec, std::span<char> room) {
    const size_t received = room.size() - parser_->get().body().size;
    if (room.data() == overflow_.data()) {
      if (received > 0) return refuse(413, "the request body is too large");
    } else {
      body_->commit(received);
    }
    if (ec == http::error::need_buffer) ec = {};
    if (ec == http::error::body_limit) return refuse(413, "the request body is too large");
    if (is_parse_error(ec)) return refuse(400, "malformed request body");
    if (ec) return close();
    read_body();
  }

  void run_binding() {
    net::post(context_.bindings, [self = shared_from_this()] {
      Reply reply = answer_binding_request(*self->binding_, self->body_->bytes(),
                                           self->context_.table, *self->context_.options.log);
      net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
        self->body_.reset();
        self->respond(std::move(reply), false, true);
      });
    });
  }

  // A request that must not run: answered, and the connection closed, since whatever follows
  // on it (the refused body, say) must never be read as a request of its own.
  void refuse(int status, const std::string& message) { refuse(error_reply(status, message)); }
  void refuse(Reply reply) { respond(std::move(reply), false, false); }

  // `may_continue`: the whole request was read, so the next one may follow on this connection.
  void respond(Reply reply, bool head_only, bool may_continue) {
    const unsigned version = parser_ && parser_->is_header_done() ? parser_->get().version() : 11;
    const bool keep_alive = may_continue && parser_->get().keep_alive();
    response_.emplace(static_cast<http::status>(reply.status), version);
    for (auto& [name, value] : reply.headers) response_->set(name, value);
    response_->body() = std::move(reply.body);
    response_->prepare_payload();
    if (head_only) response_->body().clear();
    response_->keep_alive(keep_alive);
    stream_.expires_after(kAnswerTime);
    http::async_write(stream_, *response_,
                      [self = shared_from_this(), keep_alive](beast::error_code ec, size_t) {
                        self->response_.reset();
                        if (ec) return self->close();
                        if (keep_alive) return self->read_head();
                        self->linger();
                      });
  }

  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLinger);
    drop_input();
  }

  void drop_input() {
    stream_.async_read_some(net::buffer(dropped_),
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (ec) return self->close();
                              self->drop_input();
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  ConnectionContext& context_;
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  std::optional<RequestBody> body_;
  const Binding* binding_ = nullptr;
  std::array<char, 1> overflow_{};
  std::optional<http::response<http::empty_body>> continue_;
  std::optional<http::response<http::string_body>> response_;
  std::array<char, 16384> dropped_{};
};

}  // namespace

void serve_connection(net::ip::tcp::socket socket, ConnectionContext& context) {
  beast::error_code ignored;
  socket.set_option(net::ip::tcp::no_delay(true), ignored);
  std::make_shared<Connection>(std::move(socket), context)->read_head();
}

}  // namespace trelmor::web
