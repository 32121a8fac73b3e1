#include "common/io/save_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/io/replacing_save.h"
#include "common/io/stream_target.h"

namespace trelmor {

namespace {

// 0, or the errno of the failed write.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

}  // namespace

void save_bytes(const std::filesystem::path& path, std::string_view bytes) {
  if (save_target_kind(path) == SaveTargetKind::Stream) {
    write_stream_target(path, bytes);
    return;
  }
  ReplacingSave save(path);
  const int fd = ::open(save.temp_path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  int error = fd < 0 ? errno : write_all(fd, bytes);
  // A write may only fail when the file is closed (a full disk on a network folder).
  if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) throw SaveError(error, path.string() + ": " + std::strerror(error));
  save.commit();
}

}  // namespace trelmor
