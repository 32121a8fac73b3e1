// Hostile clients: requests hidden in refused bodies, endless and oversized heads, compressed
// bodies, and slow clients holding connections open.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_fixture.h"
#include "webtool/upload/base64.h"

namespace trelmor::web {
namespace {

using namespace std::chrono_literals;
using testing_support::answer_count;
using testing_support::RawConnection;
using testing_support::RunningServer;

std::string binding_request(const std::string& host, const std::string& extra_headers,
                            const std::string& body) {
  return "POST /api/binding/update_columns HTTP/1.1\r\nHost: " + host + "\r\n" + extra_headers +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A refused request whose body, sent after a pause, is a whole upload request of its own with
// the right Host: the refusal is the only answer and the upload never runs.
TEST(HttpHardening, RefusedRequestsNeverRunTheRequestInTheirBody) {
  RunningServer server;
  const std::string host = server.host();
  const std::string port = std::to_string(server.port());
  const std::string upload =
      R"({"inputs": ["data:text/csv;base64,)" + encode_base64("R,V\nx,1\n") + R"(", "x.csv"]})";
  const std::string inner = binding_request(host, "Content-Type: application/json\r\n", upload);
  struct Case {
    std::string path, host, headers, status;
  };
  const Case cases[] = {
      {"update_columns", "attacker.example:" + port, "Content-Type: text/plain\r\n", "403"},
      {"update_columns", host,
       "Content-Type: application/json\r\nOrigin: http://attacker.example\r\n", "403"},
      {"update_columns", host, "Content-Type: text/plain\r\n", "415"},
      {"update_columns", host, "Content-Type: application/json\r\nContent-Encoding: gzip\r\n",
       "415"},
      {"nothing", host, "Content-Type: application/json\r\n", "400"},
      {"update_columns", host,
       "Content-Type: application/json\r\nX-Pad: " + std::string(70000, 'p') + "\r\n", "431"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + c.path + " " + c.status);
    const std::shared_ptr<const Table> before = server.table().get();
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.send("POST /api/binding/" + c.path + " HTTP/1.1\r\nHost: " + c.host +
                                "\r\n" + c.headers +
                                "Content-Length: " + std::to_string(inner.size()) + "\r\n\r\n"));
    std::this_thread::sleep_for(500ms);
    connection.send(inner);
    const std::string received = connection.receive_until_closed(5s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 " + c.status)) << received.substr(0, 200);
    EXPECT_EQ(answer_count(received), 1u) << received;
    EXPECT_TRUE(connection.closed());
    EXPECT_EQ(server.table().get(), before);
  }
  // The same upload sent as itself does run.
  RawConnection connection(server.port());
  ASSERT_TRUE(connection.send(
      binding_request(host, "Content-Type: application/json\r\nConnection: close\r\n", upload)));
  EXPECT_TRUE(connection.receive_until_closed(5s).starts_with("HTTP/1.1 200"));
  EXPECT_EQ(server.table().get()->row_count(), 1u);
}

// Heads with too many fields or too many bytes are refused with 431; a head just within both
// limits is served.
TEST(HttpHardening, RequestHeadsHaveLimits) {
  RunningServer server;
  const auto head_with = [&server](int extra_fields, size_t field_bytes) {
    std::string head = "GET / HTTP/1.1\r\nHost: " + server.host() + "\r\n";
    for (int i = 0; i < extra_fields; ++i) head += "X-Field-" + std::to_string(i) + ": v\r\n";
    if (field_bytes > 0) head += "X-Pad: " + std::string(field_bytes, 'p') + "\r\n";
    return head + "\r\n";
  };
  struct Case {
    int extra_fields;
    size_t field_bytes;
    std::string status;
  };
  const Case cases[] = {
      {99, 0, "200"},     // 100 fields with the Host
      {100, 0, "431"},    // 101
      {3000, 0, "431"},   // far more
      {0, 60000, "200"},  // just below 64 KiB in all
      {0, 70000, "431"},  // above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.extra_fields) + " fields, " + std::to_string(c.field_bytes) +
                 " bytes");
    RawConnection connection(server.port());
    connection.send(head_with(c.extra_fields, c.field_bytes));
    const std::string received = connection.receive_until_closed(c.status == "200" ? 500ms : 5s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 " + c.status)) << received.substr(0, 200);
  }
}

// A head with two Host or two Origin fields is refused with 400, whichever comes first and
// whatever their letter case: a check could read one and the code behind it the other.
TEST(HttpHardening, RepeatedHostOrOriginFieldsAreRefused) {
  RunningServer server;
  const std::string host = server.host();
  const std::string origin = "http://" + host;
  const std::string port = std::to_string(server.port());
  const std::string body = R"({"inputs": [true]})";
  struct Case {
    std::string method, fields, status;
  };
  const Case cases[] = {
      {"GET", "Host: " + host + "\r\n", "200"},
      {"GET", "Host: " + host + "\r\nHost: " + host + "\r\n", "400"},
      {"GET", "Host: " + host + "\r\nhost: evil.example:" + port + "\r\n", "400"},
      {"GET", "HOST: evil.example:" + port + "\r\nHost: " + host + "\r\n", "400"},
      {"POST", "Host: " + host + "\r\nOrigin: " + origin + "\r\n", "200"},
      {"POST", "Host: " + host + "\r\nOrigin: " + origin + "\r\nOrigin: http://evil.example\r\n",
       "400"},
      {"POST", "Host: " + host + "\r\norigin: " + origin + "\r\nOrigin: " + origin + "\r\n", "400"},
      {"GET", "Host: " + host + "\r\nOrigin: " + origin + "\r\nOrigin: null\r\n", "400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.fields);
    RawConnection connection(server.port());
    const bool post = c.method == "POST";
    connection.send(post ? "POST /api/binding/toggle_theme HTTP/1.1\r\n" + c.fields +
                               "Content-Type: application/json\r\nConnection: close\r\n"
                               "Content-Length: " +
                               std::to_string(body.size()) + "\r\n\r\n" + body
                         : "GET / HTTP/1.1\r\n" + c.fields + "Connection: close\r\n\r\n");
    const std::string received = connection.receive_until_closed(5s);
    EXPECT_TRUE(received.starts_with("HTTP/1.1 " + c.status)) << received.substr(0, 200);
  }
}

// Compressed request bodies are refused before they are read: the page never sends them, and
// a small one can inflate to gigabytes.
TEST(HttpHardening, CompressedBodiesAreRefused) {
  RunningServer server;
  const std::string body = R"({"inputs": [true]})";
  struct Case {
    std::string headers, status;
  };
  const Case cases[] = {
      {"Content-Encoding: gzip\r\n", "415"},
      {"Content-Encoding: deflate\r\n", "415"},
      {"Content-Encoding: br\r\n", "415"},
      {"Content-Encoding: identity\r\n", "200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    RawConnection connection(server.port());
    connection.send("POST /api/binding/toggle_theme HTTP/1.1\r\nHost: " + server.host() +
                    "\r\nContent-Type: application/json\r\nConnection: close\r\n" + c.headers +
                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(connection.receive_until_closed(5s).starts_with("HTTP/1.1 " + c.status));
  }
  RawConnection chunked(server.port());
  chunked.send("POST /api/binding/toggle_theme HTTP/1.1\r\nHost: " + server.host() +
               "\r\nContent-Type: application/json\r\nTransfer-Encoding: gzip, "
               "chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n");
  EXPECT_TRUE(chunked.receive_until_closed(5s).starts_with("HTTP/1.1 415"));
  httplib::Client client = server.client();
  client.set_compress(true);
  const auto res = client.Post("/api/binding/toggle_theme", body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 415);
}

// Ten clients each sending one header line every half second hold no thread: requests of others
// are answered meanwhile, and each slow head is cut off once its deadline has passed.
TEST(HttpHardening, SlowHeadsNeitherStarveOthersNorLastForever) {
  ServerOptions options;
  options.request_head_deadline = 1500ms;
  RunningServer server(options);
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 10; ++i) {
    slow.push_back(std::make_unique<RawConnection>(server.port()));
    slow.back()->send("GET / HTTP/1.1\r\nHost: " + server.host() + "\r\n");
  }
  // Three seconds of trickling, twice the deadline; the other requests go meanwhile.
  std::thread trickle([&] {
    for (int line = 0; line < 6; ++line) {
      for (auto& connection : slow) connection->send("X-Slow-" + std::to_string(line) + ": v\r\n");
      std::this_thread::sleep_for(500ms);
    }
  });
  int answered = 0;
  for (int i = 0; i < 10; ++i) {
    httplib::Client client("127.0.0.1", server.port());
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(2, 0);
    const auto res =
        client.Post("/api/binding/toggle_theme", R"({"inputs": [true]})", "application/json");
    if (res && res->status == 200) ++answered;
  }
  EXPECT_EQ(answered, 10);
  trickle.join();
  for (auto& connection : slow) {
    connection->receive_until_closed(1s);
    EXPECT_TRUE(connection->closed());
  }
}

}  // namespace
}  // namespace trelmor::web
