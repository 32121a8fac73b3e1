// Request bodies that try to hold the server: chunk metadata without end, announced lengths
// without bytes, and bodies that trickle or stop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_fixture.h"

namespace trelmor::web {
namespace {

using namespace std::chrono_literals;
using testing_support::answer_count;
using testing_support::RawConnection;
using testing_support::RunningServer;

const std::string kBody = R"({"inputs": [true]})";

std::string toggle_head(const RunningServer& server, const std::string& framing) {
  return "POST /api/binding/toggle_theme HTTP/1.1\r\nHost: " + server.host() +
         "\r\nContent-Type: application/json\r\nConnection: close\r\n" + framing + "\r\n";
}

// The body in chunks of one byte, each chunk line carrying `extension`.
std::string one_byte_chunks(const std::string& extension) {
  std::string chunks;
  for (char c : kBody) chunks += "1" + extension + "\r\n" + c + "\r\n";
  return chunks;
}

std::string trailer_fields(int count, size_t value_bytes) {
  std::string fields;
  for (int i = 0; i < count; ++i)
    fields += "X-Trailer-" + std::to_string(i) + ": " + std::string(value_bytes, 'v') + "\r\n";
  return fields;
}

// Chunk extensions and trailer fields count against the head's limits, in bytes and fields,
// over the whole body; metadata that never ends is refused once it passes what the server
// buffers, before its end, so it cannot grow the server.
TEST(HttpBodyLimits, ChunkExtensionsAndTrailersCountAgainstTheHeadLimits) {
  ServerOptions options;
  options.max_header_bytes = 4096;
  options.max_header_fields = 20;
  RunningServer server(options);
  struct Case {
    std::string name, chunked_body, status;
  };
  const Case cases[] = {
      {"small extension and trailer", one_byte_chunks(";a=b") + "0\r\nX-T: v\r\n\r\n", "200"},
      {"extensions in all past the bytes",
       one_byte_chunks(";e=" + std::string(300, 'x')) + "0\r\n\r\n", "431"},
      {"extension without end", "1;e=" + std::string(size_t{256} << 10, 'x'), "431"},
      {"trailer fields past the count",
       one_byte_chunks("") + "0\r\n" + trailer_fields(30, 1) + "\r\n", "431"},
      {"trailer fields past the bytes",
       one_byte_chunks("") + "0\r\n" + trailer_fields(8, 600) + "\r\n", "431"},
      {"trailer without end", one_byte_chunks("") + "0\r\n" + trailer_fields(4000, 60), "431"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.port());
    connection.send(toggle_head(server, "Transfer-Encoding: chunked\r\n") + c.chunked_body);
    const std::string received = connection.receive_until_closed(5s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 " + c.status)) << received.substr(0, 200);
    EXPECT_EQ(answer_count(received), 1u);
    EXPECT_TRUE(connection.closed());
  }
}

size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Forty clients announce a megabyte each and send one byte: the server holds room for what
// arrived, not for what was announced.
TEST(HttpBodyLimits, AnnouncedLengthsReserveNothingBeforeTheBytesCome) {
  RunningServer server;
  const size_t before = resident_bytes();
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.port()));
    idle.back()->send(toggle_head(server, "Content-Length: 1000000\r\n") + "{");
  }
  // Answered after the heads above on the server's one connection thread.
  RawConnection probe(server.port());
  probe.send("GET / HTTP/1.1\r\nHost: " + server.host() + "\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(probe.receive_until_closed(5s).starts_with("HTTP/1.1 200"));
  std::this_thread::sleep_for(200ms);
  EXPECT_LT(resident_bytes() - before, size_t{16} << 20);
}

// A body whose bytes keep coming completes however long it takes in all; the pause timer
// restarts with every byte.
TEST(HttpBodyLimits, TricklingBodiesComplete) {
  ServerOptions options;
  options.body_pause = 1s;
  RunningServer server(options);
  struct Case {
    std::string name, framing;
    std::vector<std::string> pieces;
  };
  Case by_length{"length", "Content-Length: " + std::to_string(kBody.size()) + "\r\n", {}};
  Case chunked{"chunked", "Transfer-Encoding: chunked\r\n", {}};
  for (char c : kBody) {
    by_length.pieces.push_back(std::string(1, c));
    chunked.pieces.push_back("1\r\n" + std::string(1, c) + "\r\n");
  }
  chunked.pieces.push_back("0\r\n\r\n");
  for (const Case& c : {by_length, chunked}) {
    SCOPED_TRACE(c.name);
    RawConnection connection(server.port());
    connection.send(toggle_head(server, c.framing));
    // The first pieces at once, then the last eight a piece every 0.3 s: 2.4 s in all, more
    // than twice the pause timer.
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      if (i + 8 >= c.pieces.size()) std::this_thread::sleep_for(300ms);
      ASSERT_TRUE(connection.send(c.pieces[i]));
    }
    const std::string received = connection.receive_until_closed(5s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 200")) << received.substr(0, 200);
    EXPECT_NE(received.find(R"({"outputs":["dark"]})"), std::string::npos);
  }
}

// A body that stops for longer than the pause timer is answered 408 and its connection closed.
TEST(HttpBodyLimits, BodiesThatPauseTooLongGet408) {
  ServerOptions options;
  options.body_pause = 1s;
  RunningServer server(options);
  for (const std::string& framing : {"Content-Length: " + std::to_string(kBody.size()) + "\r\n",
                                     std::string("Transfer-Encoding: chunked\r\n")}) {
    SCOPED_TRACE(framing);
    RawConnection connection(server.port());
    const bool chunked = framing.starts_with("Transfer");
    connection.send(toggle_head(server, framing) + (chunked ? "5\r\n{\"inp" : "{\"inp"));
    const auto sent = std::chrono::steady_clock::now();
    const std::string received = connection.receive_until_closed(5s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 408")) << received.substr(0, 200);
    EXPECT_TRUE(connection.closed());
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 900ms);
  }
}

// A chunk line or trailer field ended by a lone LF is refused at once with 400, without the
// rest of the body and well before the pause timer would end it.
TEST(HttpBodyLimits, ChunkLinesEndedByALoneLineFeedGet400AtOnce) {
  ServerOptions options;
  options.body_pause = 20s;
  RunningServer server(options);
  const std::string cases[] = {
      "1\n",      "1;a=b\n", "1\r\n{\r\n2\n", "1\r\n{\r\n0\n", "1\r\n{\r\n0\r\nX-Trailer: v\n",
      "1\r\n{\n",
  };
  for (const std::string& chunks : cases) {
    SCOPED_TRACE(chunks);
    RawConnection connection(server.port());
    connection.send(toggle_head(server, "Transfer-Encoding: chunked\r\n") + chunks);
    const std::string received = connection.receive_until_closed(3s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 400")) << received.substr(0, 200);
    EXPECT_TRUE(connection.closed());
  }
}

// The bytes that unanswered bodies hold together have a budget: a body that would pass it while
// another holds most of it gets 503, one that could never fit gets 413, announced or not; once
// the other is gone the budget is free again.
TEST(HttpBodyLimits, BodiesInFlightShareOneBudget) {
  ServerOptions options;
  options.max_bodies_in_flight_bytes = 256 << 10;
  RunningServer server(options);
  // A toggle request of `bytes` in all, padded with blanks.
  const auto padded = [](size_t bytes) { return kBody + std::string(bytes - kBody.size(), ' '); };
  const auto post = [&](const std::string& body) {
    RawConnection connection(server.port());
    connection.send(toggle_head(server, "Content-Length: " + std::to_string(body.size()) + "\r\n") +
                    body);
    return connection.receive_until_closed(5s);
  };
  ASSERT_TRUE(post(padded(100 << 10)).starts_with("HTTP/1.1 200"));

  auto holder = std::make_unique<RawConnection>(server.port());
  holder->send(toggle_head(server, "Content-Length: 250000\r\n") + std::string(200 << 10, ' '));
  // The holder's bytes count once the server has read them.
  std::string refused;
  for (int attempt = 0; attempt < 50 && !refused.starts_with("HTTP/1.1 503"); ++attempt) {
    refused = post(padded(100 << 10));
    if (!refused.starts_with("HTTP/1.1 503")) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused.substr(0, 200);
  EXPECT_NE(refused.find("too many request bodies"), std::string::npos);

  holder.reset();
  std::string served;
  for (int attempt = 0; attempt < 50 && !served.starts_with("HTTP/1.1 200"); ++attempt) {
    served = post(padded(200 << 10));
    if (!served.starts_with("HTTP/1.1 200")) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(served.starts_with("HTTP/1.1 200")) << served.substr(0, 200);

  // Too large for the budget alone: by its announced length, or as its chunks arrive.
  EXPECT_TRUE(post(padded(300 << 10)).starts_with("HTTP/1.1 413"));
  RawConnection chunked(server.port());
  std::string chunks;
  for (int i = 0; i < 5; ++i) chunks += "10000\r\n" + std::string(64 << 10, ' ') + "\r\n";
  chunked.send(toggle_head(server, "Transfer-Encoding: chunked\r\n") + chunks);
  EXPECT_TRUE(chunked.receive_until_closed(5s).starts_with("HTTP/1.1 413"));
}

}  // namespace
}  // namespace trelmor::web
