#include "common/io/detail/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/io/detail/file_descriptor.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

[[noreturn]] void fail(const std::string& name, const char* what, int error) {
  throw ReadError(name + ": cannot " + what +
                  " the file: " + std::generic_category().message(error));
}

}  // namespace

std::string file_display_name(const std::filesystem::path& path) {
  const std::string last = path.filename().string();
  return last.empty() ? path.string() : last;
}

FileBytes::FileBytes(const std::filesystem::path& path) : name_(file_display_name(path)) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(name_, "open", errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(name_, "open", errno);
  if (S_ISDIR(info.st_mode)) fail(name_, "open", EISDIR);
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped != MAP_FAILED) {
      ::madvise(mapped, size, MADV_SEQUENTIAL);
      mapping_ = mapped;
      bytes_ = std::string_view(static_cast<const char*>(mapped), size);
      return;
    }
  }
  // Not mappable: read until the end.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(name_, "read", errno);
    }
    if (got == 0) break;
    read_bytes_.append(buffer, static_cast<size_t>(got));
  }
  bytes_ = read_bytes_;
}

FileBytes::~FileBytes() {
  if (mapping_ != nullptr) ::munmap(mapping_, bytes_.size());
}

}  // namespace trelmor
