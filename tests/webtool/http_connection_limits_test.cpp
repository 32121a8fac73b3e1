// Clients that try to take every connection or every descriptor of the server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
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

// Past the limit of connections served at once, a new connection is answered 503 and closed;
// once one of the served connections ends, new ones are served again.
TEST(HttpConnectionLimits, ConnectionsPastTheLimitGet503) {
  ServerOptions options;
  options.max_connections = 4;
  RunningServer server(options);
  std::vector<std::unique_ptr<RawConnection>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<RawConnection>(server.port()));
    held.back()->send("GET / HTTP/1.1\r\n");
  }
  RawConnection fifth(server.port());
  fifth.send(get_page(server));
  const std::string refused = fifth.receive_until_closed(5s);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused.substr(0, 200);
  EXPECT_TRUE(fifth.closed());

  // The held connections are still served.
  held.back()->send("Host: " + server.host() + "\r\nConnection: close\r\n\r\n");
  EXPECT_TRUE(held.back()->receive_until_closed(5s).starts_with("HTTP/1.1 200"));
  held.pop_back();
  // The server learns of the ended connection on its own time.
  bool served = false;
  for (int attempt = 0; attempt < 20 && !served; ++attempt) {
    RawConnection next(server.port());
    next.send(get_page(server));
    served = next.receive_until_closed(5s).starts_with("HTTP/1.1 200");
    if (!served) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(served);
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
