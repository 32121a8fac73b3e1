#include "webtool/server/http_connection.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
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

// An answer may take this long to send.
constexpr std::chrono::seconds kAnswerTime{60};
// After a refusal, what the client still sends is read and dropped for this long, so that
// closing the connection does not reset it before the client has read the refusal.
constexpr std::chrono::seconds kLinger{2};
// The most read from the network at once. Beside a head, the read buffer holds only the
// unparsed rest of a chunk line or of the trailer fields, never more than this.
constexpr size_t kLargestRead = size_t{64} << 10;
constexpr std::string_view kBindingPrefix = "/api/binding/";
constexpr const char* kChunkMetadataTooLarge =
    "the chunk extensions or trailer fields are too large";

using Parser = http::request_parser<http::buffer_body>;

// A malformed request, as opposed to a client that left or took too long.
bool is_parse_error(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// Header fields as they travel, "Name: value\r\n" each.
struct FieldTally {
  size_t fields = 0;
  size_t bytes = 0;
};

FieldTally tally_fields(const http::fields& fields) {
  FieldTally tally;
  for (const auto& field : fields) {
    ++tally.fields;
    tally.bytes += field.name_string().size() + field.value().size() + 4;
  }
  return tally;
}

class Connection : public std::enable_shared_from_this<Connection>, public SlotHolder {
 public:
  Connection(net::ip::tcp::socket socket, ConnectionContext& context)
      : stream_(std::move(socket)),
        context_(context),
        charge_(context.body_budget),
        pause_timer_(stream_.get_executor()),
        on_chunk_header_(
            [this](std::uint64_t, beast::string_view extensions, beast::error_code& ec) {
              head_bytes_ += extensions.size();
              if (head_bytes_ > context_.options.max_header_bytes) ec = http::error::header_limit;
            }) {
    buffer_.max_size(std::max(context.options.max_header_bytes, kLargestRead));
  }
  ~Connection() override {
    if (counted_) context_.slots.release();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void start() {
    request_started_ = std::chrono::steady_clock::now();
    if (!context_.slots.admit(shared_from_this())) return refuse(503, "too many connections");
    counted_ = true;
    read_head();
  }

  SlotUse slot_use() const override {
    return {counted_, closing_ || !stream_.socket().is_open(), awaiting_client_, request_started_,
            received_};
  }

  void give_up_slot() override {
    counted_ = false;
    pause_timer_.cancel();
    close();
  }

 private:
  void read_head() {
    request_started_ = std::chrono::steady_clock::now();
    received_ = 0;
    awaiting_client_ = true;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(context_.options.max_header_bytes));
    // Judged once the head is known: a too long body is refused after a foreign host.
    // (Boost 1.74 compares a length with an absent limit as larger: no boost::none here.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_->on_chunk_header(on_chunk_header_);
    stream_.expires_after(context_.options.request_head_deadline);
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, size_t head_bytes) {
                              self->on_head(ec, head_bytes);
                            });
  }

  void on_head(beast::error_code ec, size_t head_bytes) {
    received_ += head_bytes;
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
      return refuse(431, "the request head is too large");
    if (is_parse_error(ec)) return refuse(400, "malformed request");
    if (ec) return close();  // the deadline passed, or the client left
    const auto& request = parser_->get();
    HeaderFields headers;
    for (const auto& field : request)
      headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    if (headers.size() > context_.options.max_header_fields)
      return refuse(431, "too many header fields");
    // With two, a check could read one and the code behind it the other.
    for (const char* name : {"Host", "Origin"})
      if (field_count(headers, name) > 1)
        return refuse(400, std::string("more than one ") + name + " field");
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
    if (parser_->content_length().value_or(0) > std::min(limit, context_.body_budget.limit()))
      return refuse(413, "the request body is too large");
    parser_->body_limit(limit);
    binding_ = find_binding(name);
    head_bytes_ = head_bytes;
    head_fields_ = tally_fields(request);
    // Room for the largest piece the parser reads at once; the head's buffer would make it read
    // a body of hundreds of megabytes a few kilobytes at a time.
    buffer_.reserve(kLargestRead);
    // The announced length is only a promise: the body's room grows as its bytes arrive.
    body_.emplace(limit);
    announced_ = static_cast<size_t>(parser_->content_length().value_or(0));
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

  // Parses what the buffer holds into the body, and reads from the network when it needs more.
  void read_body() {
    while (!parser_->is_done()) {
      if (buffer_.size() == 0) return receive_body_bytes();
      std::span<char> room;
      try {
        room = body_->next_room(announced_);
      } catch (const std::bad_alloc&) {
        return refuse(413, "no memory for the request body");
      }
      // At the limit, a byte of scratch room: any byte that lands there is one too many.
      const bool at_limit = room.empty();
      if (at_limit) room = overflow_;
      auto& piece = parser_->get().body();
      piece.data = room.data();
      piece.size = room.size();
      piece.more = true;
      beast::error_code ec;
      const size_t used = parser_->put(buffer_.data(), ec);
      buffer_.consume(used);
      if (used > 0) metadata_checked_ = 0;
      const size_t received = room.size() - piece.size;
      if (at_limit && received > 0) return refuse(413, "the request body is too large");
      if (!at_limit) body_->commit(received);
      if (!charge_.add(received)) return refuse_over_budget(received);
      if (ec == http::error::need_more) {
        if (parser_->chunked() && lone_line_feed_waiting())
          return refuse(400, "a chunk line or trailer field ends without a carriage return");
        return receive_body_bytes();
      }
      if (ec && ec != http::error::need_buffer) return refuse_body(ec);
      if (used == 0 && received == 0 && !parser_->is_done()) return receive_body_bytes();
    }
    // Trailer fields came after the head was judged; they count towards its limits too.
    const FieldTally all = tally_fields(parser_->get());
    if (all.fields > context_.options.max_header_fields ||
        head_bytes_ + (all.bytes - head_fields_.bytes) > context_.options.max_header_bytes)
      return refuse(431, kChunkMetadataTooLarge);
    run_binding();
  }

  // The parser looks for CRLF only, so a chunk line or trailer field ended by a lone LF would
  // wait for the pause timer. What the buffer holds here is such metadata and nothing else
  // (the parser has taken every byte before it); each byte is looked at once.
  bool lone_line_feed_waiting() {
    const char* bytes = static_cast<const char*>(buffer_.data().data());
    const size_t size = buffer_.size();
    for (size_t i = metadata_checked_; i < size; ++i)
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
    metadata_checked_ = size;
    return false;
  }

  // A body that would pass the budget of all bodies in flight: refused for now, or for good
  // when it could never fit.
  void refuse_over_budget(size_t arriving) {
    if (charge_.bytes() + arriving > context_.body_budget.limit())
      return refuse(413, "the request body is larger than the server holds at once");
    Reply reply = error_reply(503, "the server is receiving too many request bodies at once");
    reply.headers.emplace_back("Retry-After", "1");
    refuse(std::move(reply));
  }

  // The pause timer restarts with every read, so a body may take any time in all as long as
  // its bytes keep coming.
  void receive_body_bytes() {
    const size_t room = beast::read_size(buffer_, kLargestRead);
    // A full buffer holds nothing but an unfinished chunk line or trailer section.
    if (room == 0) return refuse(431, kChunkMetadataTooLarge);
    stream_.expires_never();
    waiting_for_body_ = true;
    pause_timer_.expires_after(context_.options.body_pause);
    pause_timer_.async_wait(
        [self = shared_from_this()](beast::error_code ec) { self->on_pause_timer(ec); });
    stream_.async_read_some(buffer_.prepare(room),
                            [self = shared_from_this()](beast::error_code ec, size_t received) {
                              self->on_body_bytes(ec, received);
                            });
  }

  void on_pause_timer(beast::error_code ec) {
    // A wait that was restarted, or whose read has ended, has nothing to cut.
    if (ec || !waiting_for_body_ || pause_timer_.expiry() > std::chrono::steady_clock::now())
      return;
    paused_out_ = true;
    stream_.cancel();
  }

  void on_body_bytes(beast::error_code ec, size_t received) {
    waiting_for_body_ = false;
    pause_timer_.cancel();
    if (paused_out_) return refuse(408, "the request body paused too long");
    buffer_.commit(received);
    received_ += received;
    if (ec) return close();  // the client left
    read_body();
  }

  void refuse_body(beast::error_code ec) {
    if (ec == http::error::body_limit) return refuse(413, "the request body is too large");
    if (ec == http::error::header_limit) return refuse(431, kChunkMetadataTooLarge);
    if (is_parse_error(ec)) return refuse(400, "malformed request body");
    close();
  }

  void run_binding() {
    awaiting_client_ = false;
    net::post(context_.bindings, [self = shared_from_this()] {
      Reply reply = answer_binding_request(*self->binding_, self->body_->bytes(),
                                           self->context_.table, *self->context_.options.log);
      net::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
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
    awaiting_client_ = false;
    body_.reset();
    charge_.release();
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
    closing_ = true;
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
  BodyBudget::Charge charge_;
  // Whether this connection holds one of the slots; closing once answered for good.
  bool counted_ = false;
  bool closing_ = false;
  bool awaiting_client_ = true;
  // Since when the current request is awaited, and how many of its bytes came.
  std::chrono::steady_clock::time_point request_started_;
  size_t received_ = 0;
  // How much of the buffered chunk metadata is known to hold no lone LF.
  size_t metadata_checked_ = 0;
  beast::flat_buffer buffer_;
  std::optional<Parser> parser_;
  // The bytes of the head, with the chunk extensions that followed it; and its fields.
  size_t head_bytes_ = 0;
  FieldTally head_fields_;
  std::optional<RequestBody> body_;
  size_t announced_ = 0;
  net::steady_timer pause_timer_;
  bool waiting_for_body_ = false;
  bool paused_out_ = false;
  std::function<void(std::uint64_t, beast::string_view, beast::error_code&)> on_chunk_header_;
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
  std::make_shared<Connection>(std::move(socket), context)->start();
}

}  // namespace trelmor::web
