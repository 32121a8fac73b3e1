// Clients that try to take every connection or every descriptor of the server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_fixture.h"

namespace trelmor::web {
namespace {

using namespace std::chrono_literals;
using testing_support::RawConnection;
using testing_support::RunningServer;

std::string get_page(const RunningServer& server) {
  return "GET / HTTP/1.1\r\nHost: " + server.host() + "\r\nConnection: close\r\n\r\n";
}

// Past the limit of connections served at once, a new connection takes the place of the one
// that moves its request along most slowly: of held connections that have sent nothing more,
// the one waiting longest gives way and is closed; the others are still served.
TEST(HttpConnectionLimits, ANewConnectionTakesTheSlowestSlot) {
  ServerOptions options;
  options.max_connections = 4;
  RunningServer server(options);
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.port()));
    held.back()->send("GET / HTTP/1.1\r\n");
    // Accepted one after the other, so that the first waits longest.
    std::this_thread::sleep_for(20ms);
  }
  RawConnection fifth(server.port());
  fifth.send(get_page(server));
  const std::string served = fifth.receive_until_closed(5s);
  EXPECT_TRUE(served.starts_with("HTTP/1.1 200")) << served.substr(0, 200);

  held.front()->receive_until_closed(5s);
  EXPECT_TRUE(held.front()->closed());
  for (size_t i = 1; i < held.size(); ++i) {
    SCOPED_TRACE(i);
    held[i]->send("Host: " + server.host() + "\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(held[i]->receive_until_closed(5s).starts_with("HTTP/1.1 200"));
  }
}

// A neighbour's connections that take every slot, and keep it by reopening whatever is closed:
// bodies trickling a byte at a time, connections that never send, heads trickling a line at a
// time. The page and its bindings are served all the same, each request at its first try.
TEST(HttpConnectionLimits, TricklingFloodsCannotKeepThePageOut) {
  ServerOptions options;
  options.max_connections = 8;
  options.pace_window = 200ms;
  RunningServer server(options);
  const std::string host = server.host();
  enum class Kind { kBody, kIdle, kHead };
  struct Flooder {
    Kind kind;
    std::unique_ptr<RawConnection> connection;
  };
  const auto open = [&](Kind kind) {
    auto connection = std::make_unique<RawConnection>(server.port());
    if (kind == Kind::kBody)
      connection->send("POST /api/binding/toggle_theme HTTP/1.1\r\nHost: " + host +
                       "\r\nContent-Type: application/json\r\nContent-Length: 1000000\r\n\r\n{");
    if (kind == Kind::kHead) connection->send("GET / HTTP/1.1\r\nHost: " + host + "\r\n");
    return connection;
  };
  std::vector<Flooder> flood;
  for (Kind kind : {Kind::kBody, Kind::kBody, Kind::kBody, Kind::kBody, Kind::kIdle, Kind::kIdle,
                    Kind::kHead, Kind::kHead})
    flood.push_back({kind, open(kind)});
  std::atomic<bool> flooding{true};
  std::atomic<int> reopened{0};
  std::thread flooder([&] {
    for (int tick = 0; flooding; ++tick) {
      for (Flooder& f : flood) {
        if (f.connection->closed_by_server()) {
          f.connection = open(f.kind);
          ++reopened;
        } else if (f.kind == Kind::kBody) {
          f.connection->send(" ");
        } else if (f.kind == Kind::kHead) {
          f.connection->send("X-Slow-" + std::to_string(tick) + ": v\r\n");
        }
      }
      std::this_thread::sleep_for(50ms);
    }
  });
  // The flood takes every slot, and its requests age past the pace window.
  std::this_thread::sleep_for(500ms);

  int served = 0;
  for (int i = 0; i < 10; ++i) {
    // The flood takes back the slot it gave up in the last round.
    std::this_thread::sleep_for(150ms);
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5, 0);
    const auto page = client.Get("/");
    if (page && page->status == 200) ++served;
    const auto binding =
        client.Post("/api/binding/toggle_theme", R"({"inputs": [true]})", "application/json");
    if (binding && binding->status == 200 && binding->body == R"({"outputs":["dark"]})") ++served;
  }
  flooding = false;
  flooder.join();
  EXPECT_EQ(served, 20);
  // The flood was at the limit: its connections gave way to the page's and came back.
  EXPECT_GE(reopened, 5);
}

// Fills this process's descriptor table up to a lowered limit, all but `spare` of it, and puts
// everything back when it goes.
class DescriptorsExhausted {
 public:
  explicit DescriptorsExhausted(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 512);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd = ::open("/dev/null", O_RDONLY); fd >= 0; fd = ::open("/dev/null", O_RDONLY))
      fillers_.push_back(fd);
    for (int i = 0; i < spare && !fillers_.empty(); ++i) release_one();
  }
  ~DescriptorsExhausted() {
    while (!fillers_.empty()) release_one();
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorsExhausted(const DescriptorsExhausted&) = delete;
  DescriptorsExhausted& operator=(const DescriptorsExhausted&) = delete;

  void release_one() {
    ::close(fillers_.back());
    fillers_.pop_back();
  }

 private:
  rlimit saved_{};
  std::vector<int> fillers_;
};

std::chrono::microseconds process_cpu_time() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto micros = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

// With no descriptor left, a waiting connection cannot be accepted: the server rests between
// tries instead of spinning a core, and serves the connection once a descriptor is free.
TEST(HttpConnectionLimits, AcceptingRestsWhileDescriptorsRunOut) {
  RunningServer server;
  std::unique_ptr<RawConnection> waiting;
  std::chrono::microseconds cpu_used{};
  {
    // One descriptor left, for the client's end; the server's end finds none. (Checked after
    // the descriptors are back: reporting a failure may need one.)
    DescriptorsExhausted exhausted(1);
    waiting = std::make_unique<RawConnection>(server.port());
    waiting->send(get_page(server));
    const auto cpu_before = process_cpu_time();
    std::this_thread::sleep_for(1500ms);
    cpu_used = process_cpu_time() - cpu_before;
  }
  EXPECT_LT(cpu_used, 75ms);
  EXPECT_TRUE(waiting->receive_until_closed(5s).starts_with("HTTP/1.1 200"));
}

}  // namespace
}  // namespace trelmor::web
