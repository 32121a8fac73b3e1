#include "desktop/cli/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace trelmor::cli {

namespace {

// The permissions a newly created file gets (0666 less the umask), which mkstemp's 0600
// would otherwise narrow.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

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

[[noreturn]] void fail(const std::filesystem::path& path, const char* step, int error) {
  throw std::runtime_error("cannot write " + path.string() + " (" + step +
                           "): " + std::strerror(error));
}

}  // namespace

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string temp_name = path.filename().string();
  temp_name.insert(temp_name.begin(), '.');
  temp_name.append(".tmp-XXXXXX");
  const std::string pattern = (folder / temp_name).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail(path, "temporary file", errno);
  const std::filesystem::path temp(name.data());

  const char* step = nullptr;
  int error = 0;
  if (::fchmod(fd, new_file_mode()) != 0) {
    step = "permissions", error = errno;
  } else if (const int write_error = write_all(fd, bytes); write_error != 0) {
    step = "write", error = write_error;
  }
  if (::close(fd) != 0 && step == nullptr) step = "close", error = errno;
  if (step == nullptr) {
    std::error_code renamed;
    std::filesystem::rename(temp, path, renamed);
    if (!renamed) return;
    step = "rename", error = renamed.value();
  }
  std::error_code ignored;
  std::filesystem::remove(temp, ignored);
  fail(path, step, error);
}

}  // namespace trelmor::cli
