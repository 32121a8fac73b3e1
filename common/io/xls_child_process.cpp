/*
 * Reads an XLS workbook by starting this same executable again as a child process and decoding the
 * cell stream that the child writes to its standard output. The input, a regular file or a memory
 * file filled from bytes or a stream, becomes the child's standard input, and two limits travel as
 * decimal arguments. The parent reads the pipe against a deadline, feeds a decoder that fills the
 * table builder, then reaps the child and judges the stream and the exit status together. The
 * argument check that a program makes at the start of main is here too, so both ends of the
 * command line stay in step.
 */
#include "common/io/detail/xls_child_process.h"
#include "common/io/detail/descriptor_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/formats.h"
#include "common/io/detail/sheet_table_builder.h"
#include "common/io/detail/stream_input.h"
#include "common/io/detail/xls_cell_stream.h"
#include "common/io/detail/xlsx_limits.h"
#include "common/io/read_error.h"
#include "common/io/xls_reader_mode.h"

extern char** environ;

namespace trelmor {

namespace {

constexpr const char* kReaderName = "trelmor-xls-reader";
constexpr const char* kReaderModeFlag = "--trelmor-xls-reader-child";

// A limit written as decimal digits only: strtoull alone would take "-1", " 5" or "abc".
std::optional<uint64_t> whole_number(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  uint64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(*p - '0');
    // Tested before the multiplication, so the value cannot wrap. With 1844674407370955161 read so
    // far, a next digit 5 gives exactly UINT64_MAX and passes; for a digit 6 the bound drops to
    // 1844674407370955160 and the text is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A descriptor that the child's dup2 onto 0..2 cannot collide with (a daemon may have
// closed its standard streams, so a new descriptor can be one of them).
int above_standard_streams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  // Takes the lowest free number from 3 up and keeps close-on-exec set. A failure comes back as
  // -1, which the caller tests for.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// The started child; killed and reaped when left before it was waited for.
class ChildGuard {
 public:
  explicit ChildGuard(pid_t pid) : pid_(pid) {}
  ~ChildGuard() {
    // A pid of 0 means already reaped. Passing 0 to kill would signal the parent's own process
    // group, so this return must stay first.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    wait();
  }
  ChildGuard(const ChildGuard&) = delete;
  ChildGuard& operator=(const ChildGuard&) = delete;

  // Only sends the signal; the process still has to be reaped by wait(). Call it before wait(),
  // which clears the pid.
  void stop() { ::kill(pid_, SIGKILL); }

  int wait() {
    int status = 0;
    // A signal handled in the parent can interrupt the wait, which is then simply repeated.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // From here the pid may be given to another process, so the destructor must not use it again.
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_;
};

// Ties the spawn objects to a scope, so they are released also when start_reader throws.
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
  // The child carries out these actions in the order they are added. Input goes first: were
  // input_fd 1, the dup2 onto standard output would overwrite it. Closing everything from 3 up has
  // to come last, since it also closes the originals of both descriptors.
  posix_spawn_file_actions_adddup2(&setup.actions, input_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, answer_fd, STDOUT_FILENO);
  // The library's and a sanitizer's complaints about a damaged file are of no use to the user.
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Sockets and files of the parent (a server's connections) stay out of the child.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  sigset_t signals;
  sigemptyset(&signals);
  // Blocked signals are inherited through exec. With an empty mask, a SIGXCPU blocked in the
  // calling thread still reaches the child.
  posix_spawnattr_setsigmask(&setup.attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGXCPU);
  // Ignored signals stay ignored through exec too. The default action lets SIGXCPU end a child
  // that is over its processor time, and SIGPIPE one whose parent has gone.
  posix_spawnattr_setsigdefault(&setup.attributes, &signals);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string cpu = std::to_string(limits.cpu_seconds);
  std::string memory = std::to_string(limits.address_space_bytes);
  std::string name = kReaderName;
  std::string flag = kReaderModeFlag;
  // The array points into the four strings above, which must live until posix_spawn returns.
  // parse_xls_reader_call expects exactly this order and count.
  char* argv[] = {name.data(), flag.data(), cpu.data(), memory.data(), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, so the message is made from rc and not from
  // errno.
  const int rc =
      ::posix_spawn(&pid, "/proc/self/exe", &setup.actions, &setup.attributes, argv, environ);
  if (rc != 0)
    throw ReadError(source_name + ": cannot start the XLS reader (" + std::strerror(rc) + ")");
  return pid;
}

// The order of the tests matters. read_in_child kills a child whose answer is malformed, so that
// case is told before the general signal case, which would report the parent's own SIGKILL as a
// crash of the library.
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

// A file in memory holding `bytes`, for a library that reads only from a path.
int memory_file_with(std::string_view bytes, const std::string& source_name) {
  const int fd = ::memfd_create("trelmor-xls", MFD_CLOEXEC);
  if (fd >= 0 && write_all(fd, bytes)) return fd;
  // Copied before close, which may change errno.
  const std::string reason = std::strerror(errno);
  if (fd >= 0) ::close(fd);
  throw ReadError(source_name + ": cannot hold the workbook in memory for reading (" + reason +
                  ")");
}

// Reads the workbook in the regular file (or memfd) open at `input_fd` in a child.
Table read_in_child(int input_fd, const std::string& source_name, const XlsChildLimits& limits) {
  // Fixed before the child starts, so its start-up counts towards the time allowed.
  const auto deadline = std::chrono::steady_clock::now() + limits.deadline;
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
    if (!wait_readable_until(answer.get(), deadline)) {
      child.stop();
      child.wait();
      throw ReadError(source_name + ": reading the XLS workbook took more than " +
                      seconds_text(limits.deadline) + "; the reader was stopped");
    }
    const ssize_t n = ::read(answer.get(), piece.data(), piece.size());
    if (n < 0 && errno == EINTR) continue;
    // End of stream and a read error both end the loop; whether the answer was whole is decided
    // below from the decoder and the exit status.
    if (n <= 0) break;
    if (!decoder.feed(std::string_view(piece.data(), static_cast<size_t>(n)))) break;
  }
  // The reading end stays open until this function returns, so a child blocked on a full pipe
  // would get no SIGPIPE and the wait below would not end.
  if (decoder.malformed()) child.stop();  // it may still be writing, with nobody reading
  const int status = child.wait();
  // A reason sent by the child itself says more than its exit status, so it is reported first.
  if (decoder.failure() && !decoder.malformed())
    throw ReadError(source_name + ": " + *decoder.failure());
  if (decoder.complete() && WIFEXITED(status) && WEXITSTATUS(status) == 0) return builder.finish();
  throw ReadError(source_name + ": not a readable XLS workbook: " +
                  describe_abnormal_end(status, decoder.malformed(), limits));
}

}  // namespace

XlsReaderCall parse_xls_reader_call(int argc, const char* const* argv) {
  XlsReaderCall call;
  if (argc < 2 || argv == nullptr || argv[0] == nullptr || argv[1] == nullptr ||
      std::strcmp(argv[0], kReaderName) != 0 || std::strcmp(argv[1], kReaderModeFlag) != 0)
    return call;
  // Both markers matched, so this process was started as a reader. Wrong limits now give Refused,
  // which ends the process with status 2 instead of running the user's program.
  call.kind = XlsReaderCall::Kind::Refused;
  if (argc != 4) return call;
  const std::optional<uint64_t> cpu = whole_number(argv[2]);
  const std::optional<uint64_t> memory = whole_number(argv[3]);
  if (!cpu || !memory) return call;
  call = {XlsReaderCall::Kind::Valid, *cpu, *memory};
  return call;
}

void run_xls_reader_if_started_as_one(int argc, char** argv) {
  const XlsReaderCall call = parse_xls_reader_call(argc, argv);
  switch (call.kind) {
    case XlsReaderCall::Kind::NotAsked: return;
    case XlsReaderCall::Kind::Valid:
      // Ends the process itself, so control does not run on into the next case.
      run_xls_reader_child(call.cpu_seconds, call.address_space_bytes);
    case XlsReaderCall::Kind::Refused: break;
  }
  std::fputs("trelmor-xls-reader: expected the reader flag and two whole-number limits\n", stderr);
  ::_exit(2);
}

Table read_xls_in_child(int input_fd, const std::string& source_name,
                        const XlsChildLimits& limits) {
  struct stat info {};
  if (::fstat(input_fd, &info) != 0)
    throw ReadError(source_name + ": cannot read the file: " + std::strerror(errno));
  if (S_ISREG(info.st_mode)) return read_in_child(input_fd, source_name, limits);
  // A pipe opened again would wait for a new writer, and a device would be read from its
  // current state: the bytes are read here, once.
  const auto start = std::chrono::steady_clock::now();
  StreamInputLimits stream;
  stream.deadline = limits.deadline;
  stream.head_bytes = 8;
  stream.check_head = [&](std::string_view head) {
    if (detect_workbook_format(head) != WorkbookFormat::Xls)
      throw ReadError(source_name + ": not a readable XLS workbook: it does not start as one");
  };
  const std::string bytes = read_stream_input(input_fd, source_name, stream);
  XlsChildLimits rest = limits;
  // The child gets only the time that reading the stream has left over: of 30 s with 12 s spent,
  // 18 s. The floor of 1 ms keeps the rest from being zero or negative.
  rest.deadline = std::max(std::chrono::milliseconds(1),
                           limits.deadline - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start));
  return read_xls_bytes_in_child(bytes, source_name, rest);
}

Table read_xls_bytes_in_child(std::string_view bytes, const std::string& source_name,
                              const XlsChildLimits& limits) {
  // Must stay open until the child has been started with it as standard input; here it lives until
  // the whole reading is over.
  const FileDescriptor file(memory_file_with(bytes, source_name));
  return read_in_child(file.get(), source_name, limits);
}

}  // namespace trelmor
