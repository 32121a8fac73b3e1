#include "common/io/detail/xls_child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/xls_cell_stream.h"
#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"

extern char** environ;

namespace trelmor {

namespace {

constexpr const char* kReaderModeFlag = "--trelmor-xls-reader-child";

// Runs before main in every program that can read XLS: started with the reader-mode flag,
// the program is the child and never reaches its own main.
__attribute__((constructor)) void enter_reader_mode_when_asked(int argc, char** argv, char**) {
  if (argc != 4 || argv == nullptr || std::strcmp(argv[1], kReaderModeFlag) != 0) return;
  run_xls_reader_child(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
}

// A descriptor that the child's dup2 onto 0..2 cannot collide with (a daemon may have
// closed its standard streams, so a new descriptor can be one of them).
int above_standard_streams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// The started child; killed and reaped when left before it was waited for.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;

  void stop() { ::kill(pid_, SIGKILL); }

  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_;
};

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

pid_t start_reader(int input_fd, int answer_fd, const XlsChildLimits& limits,
                   const std::string& source_name) {
  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, input_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, answer_fd, STDOUT_FILENO);
  // The library's and a sanitizer's complaints about a damaged file are of no use to the user.
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Sockets and files of the parent (a server's connections) stay out of the child.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&setup.attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXCPU);
  posix_spawnattr_setsigdefault(&setup.attributes, &signals);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string cpu = std::to_string(limits.cpu_seconds);
  std::string memory = std::to_string(limits.address_space_bytes);
  std::string name = "trelmor-xls-reader";
  std::string flag = kReaderModeFlag;
  char* argv[] = {name.data(), flag.data(), cpu.data(), memory.data(), nullptr};
  pid_t pid = 0;
  const int rc =
      ::posix_spawn(&pid, "/proc/self/exe", &setup.actions, &setup.attributes, argv, environ);
  if (rc != 0)
    throw ReadError(source_name + ": cannot start the XLS reader (" + std::strerror(rc) + ")");
  return pid;
}

std::string describe_abnormal_end(int status, bool malformed, const XlsChildLimits& limits) {
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
    return "reading took more than " + std::to_string(limits.cpu_seconds) + " s of processor time";
  if (malformed) return "the XLS reader gave a malformed answer";
  if (WIFSIGNALED(status))
    return std::string("the XLS library crashed on the damaged file (") +
           sigdescr_np(WTERMSIG(status)) + ")";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "the XLS library stopped on the damaged file (exit status " +
           std::to_string(WEXITSTATUS(status)) + ")";
  return "the XLS reader ended without a whole answer";
}

}  // namespace

Table read_xls_in_child(int input_fd, const std::string& source_name,
                        const XlsChildLimits& limits) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw ReadError(source_name + ": cannot start the XLS reader (" + std::strerror(errno) + ")");
  FileDescriptor answer(above_standard_streams(pipe_fds[0]));
  std::optional<FileDescriptor> answer_sink(std::in_place, above_standard_streams(pipe_fds[1]));
  if (answer.get() < 0 || answer_sink->get() < 0)
    throw ReadError(source_name + ": cannot start the XLS reader (" + std::strerror(errno) + ")");

  ChildGuard child(start_reader(input_fd, answer_sink->get(), limits, source_name));
  answer_sink.reset();  // the child holds the only writing end: its exit ends the stream

  SheetTableBuilder builder(source_name, XlsxLimits{}.max_cells);
  XlsCellDecoder decoder(builder);
  std::string piece(1 << 16, '\0');
  while (true) {
    const ssize_t n = ::read(answer.get(), piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (!decoder.feed(std::string_view(piece.data(), static_cast<size_t>(n)))) break;
  }
  if (decoder.malformed()) child.stop();  // it may still be writing, with nobody reading
  const int status = child.wait();
  if (decoder.failure() && !decoder.malformed())
    throw ReadError(source_name + ": " + *decoder.failure());
  if (decoder.complete() && WIFEXITED(status) && WEXITSTATUS(status) == 0) return builder.finish();
  throw ReadError(source_name + ": not a readable XLS workbook: " +
                  describe_abnormal_end(status, decoder.malformed(), limits));
}

}  // namespace trelmor
