#pragma once

// The other end of a named pipe for tests, on its own thread: a reader that collects what
// a program writes into the pipe, and a writer that feeds a program reading from it. Neither
// waits for ever: each gives up once told to finish, so a test of a faulty program fails
// instead of hanging.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace trelmor::test_support {

inline void make_fifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

// Reads everything written into the pipe at `path` until its writer closes it.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path) {
    make_fifo(path);
    // Open before any writer: a writer's open then finds a reader and goes on at once.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) throw std::runtime_error("cannot open the pipe for reading");
    thread_ = std::thread([this] { collect(); });
  }
  ~FifoReader() { finish(); }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;

  // What was read; waits a little for a writer that is still writing.
  std::string finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return bytes_;
  }

 private:
  void collect() {
    bool connected = false;
    char piece[1 << 16];
    for (;;) {
      pollfd request{fd_, POLLIN, 0};
      if (::poll(&request, 1, 50) <= 0) {
        if (done_) return;
        continue;
      }
      const ssize_t got = ::read(fd_, piece, sizeof piece);
      if (got > 0) {
        connected = true;
        bytes_.append(piece, static_cast<size_t>(got));
      } else if (got == 0 && (connected || done_)) {
        return;  // the writer closed the pipe
      } else if (got == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }

  int fd_ = -1;
  std::atomic<bool> done_{false};
  std::string bytes_;
  std::thread thread_;
};

// Writes `bytes` into the pipe at `path` once a reader opens it, then closes it, or with
// `hold_open` keeps it open without writing more until finish(): an input that never ends.
class FifoWriter {
 public:
  FifoWriter(const std::filesystem::path& path, std::string bytes, bool hold_open)
      : bytes_(std::move(bytes)), hold_open_(hold_open) {
    make_fifo(path);
    thread_ = std::thread([this, path] { feed(path); });
  }
  ~FifoWriter() { finish(); }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  void finish() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  void feed(const std::filesystem::path& path) {
    // A reader that stops early must not end the test program with SIGPIPE.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    int fd = -1;
    while (fd < 0 && !done_) {
      fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails until a reader comes
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    std::string_view rest(bytes_);
    while (!rest.empty()) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    while (hold_open_ && !done_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::close(fd);
  }

  std::string bytes_;
  bool hold_open_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace trelmor::test_support
