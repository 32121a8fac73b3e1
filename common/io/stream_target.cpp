#include "common/io/stream_target.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "common/io/shared_folders.h"

namespace trelmor {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  throw SaveError(error, path.string() + ": " + std::strerror(error));
}

[[noreturn]] void refuse(const std::filesystem::path& path, const char* what) {
  throw SaveError(EINVAL, path.string() + ": " + what +
                              " cannot be written; name a regular file, a character device "
                              "or a pipe");
}

// SIGPIPE held back on this thread while writing to a pipe: a reader that goes away makes
// the write fail with EPIPE instead of ending the whole program. A SIGPIPE raised meanwhile
// is taken off before the thread's signal mask is restored.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    already_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~PipeSignalHeld() {
    if (!already_pending_) {
      const timespec no_wait{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &no_wait) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool already_pending_ = false;
};

// How long the open waits for a pipe's reader to come, and how often it looks.
constexpr std::chrono::milliseconds kReaderGrace{1000};
constexpr std::chrono::milliseconds kReaderPoll{20};
constexpr const char* kNoReader = ": no program reads from this pipe; start its reader first";

bool is_stream(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

}  // namespace

SaveTargetKind save_target_kind(const std::filesystem::path& path) {
  struct stat info {};
  // stat, not the save's own link walk: /dev/stdout leads through /proc/self/fd/1, whose
  // target ("pipe:[…]") only the kernel can follow.
  if (::stat(path.c_str(), &info) != 0)
    return SaveTargetKind::ReplacedFile;  // new, or reported there
  if (S_ISREG(info.st_mode)) return SaveTargetKind::ReplacedFile;
  if (is_stream(info.st_mode)) return SaveTargetKind::Stream;
  if (S_ISDIR(info.st_mode)) fail(path, EISDIR);
  if (S_ISSOCK(info.st_mode)) refuse(path, "a socket");
  if (S_ISBLK(info.st_mode)) refuse(path, "a block device");
  refuse(path, "this kind of file");
}

StreamTarget::StreamTarget(const std::filesystem::path& path) : path_(path) {
  const SaveEntry entry = checked_save_entry(path_);
  // In a shared folder the entry checked is the one opened, never a link put there since.
  const std::filesystem::path& opened = entry.in_shared_folder ? entry.path : path_;
  const int no_follow = entry.in_shared_folder ? O_NOFOLLOW : 0;
  // Without blocking: a pipe that nobody reads would hold the open (and the window) for ever.
  // A reader started alongside the program gets a moment to open its end.
  const auto give_up = std::chrono::steady_clock::now() + kReaderGrace;
  for (;;) {
    fd_ = ::open(opened.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | no_follow);
    if (fd_ >= 0 || (errno != EINTR && errno != ENXIO)) break;
    if (errno == ENXIO && std::chrono::steady_clock::now() >= give_up) break;
    if (errno == ENXIO) std::this_thread::sleep_for(kReaderPoll);
  }
  if (fd_ < 0) {
    const int error = errno;
    struct stat info {};
    if (error == ENXIO && ::stat(opened.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
      throw SaveError(ENXIO, path_.string() + kNoReader);
    fail(path_, error);
  }
  try {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !is_stream(info.st_mode)) {
      // Replaced by a plain file since it was looked at: writing it in place would leave old
      // bytes behind the new ones.
      throw SaveError(EAGAIN, path_.string() + ": changed while being saved; try again");
    }
    check_opened_entry(path_, entry, fd_);
    // Written as before once open: a reader that is slow to take the bytes is waited for.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) fail(path_, errno);
  } catch (const SaveError&) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
}

StreamTarget::~StreamTarget() {
  if (fd_ >= 0) ::close(fd_);
}

void StreamTarget::write(std::string_view bytes) {
  const PipeSignalHeld held;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail(path_, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void StreamTarget::copy_from(int fd) {
  std::string piece(1 << 20, '\0');
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(fd, piece.data(), piece.size(), offset);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(path_, errno);
    }
    if (got == 0) return;
    write(std::string_view(piece.data(), static_cast<size_t>(got)));
    offset += got;
  }
}

void StreamTarget::close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(path_, errno);
}

void write_stream_target(const std::filesystem::path& path, std::string_view bytes) {
  StreamTarget target(path);
  target.write(bytes);
  target.close();
}

}  // namespace trelmor
