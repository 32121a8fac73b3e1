#pragma once

// A bare TCP connection to the test server on 127.0.0.1, for requests no HTTP client sends:
// heads in several packets, bodies that hold requests, heads that never end.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>

namespace trelmor::web::testing_support {

class RawConnection {
 public:
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect to the test server");
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // False once the server has closed the connection.
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

  // What arrives until the server closes the connection or `limit` has passed.
  std::string receive_until_closed(std::chrono::milliseconds limit) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return received;
      pollfd waiting{fd_, POLLIN, 0};
      if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return received;
      char piece[65536];
      const ssize_t got = ::recv(fd_, piece, sizeof piece, 0);
      if (got <= 0) {
        closed_ = true;
        return received;
      }
      received.append(piece, static_cast<size_t>(got));
    }
  }

  // Whether the server had closed the connection when receive_until_closed() returned.
  bool closed() const { return closed_; }

  // Whether the server has closed the connection by now, without waiting; what it sent before
  // is dropped.
  bool closed_by_server() {
    char piece[4096];
    while (true) {
      const ssize_t got = ::recv(fd_, piece, sizeof piece, MSG_DONTWAIT);
      if (got > 0) continue;
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) closed_ = true;
      return closed_;
    }
  }

 private:
  int fd_;
  bool closed_ = false;
};

// How many answers `received` holds (no answer body of the server holds a status line).
inline size_t answer_count(std::string_view received) {
  size_t count = 0;
  for (size_t at = received.find("HTTP/1."); at != std::string_view::npos;
       at = received.find("HTTP/1.", at + 1))
    ++count;
  return count;
}

}  // namespace trelmor::web::testing_support
