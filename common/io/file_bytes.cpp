/*
 * Gives a file's contents as one string_view, whatever kind of file it is. The constructor maps a
 * regular file that isn't empty; otherwise, or when mapping fails, it reads the descriptor to its
 * end into a string the object owns. The view points into whichever was used, and the destructor
 * releases only a mapping.
 */
#include "common/io/detail/file_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "common/io/detail/file_descriptor.h"
#include "common/io/detail/stream_input.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

[[noreturn]] void fail(const std::string& name, const char* what, int error) {
  throw ReadError(name + ": cannot " + what +
                  " the file: " + std::generic_category().message(error));
}

}  // namespace

// A path ending in a slash has no last part, so the whole path is shown.
std::string file_display_name(const std::filesystem::path& path) {
  const std::string last = path.filename().string();
  return last.empty() ? path.string() : last;
}

FileBytes::FileBytes(const std::filesystem::path& path, uint64_t max_stream_bytes)
    : name_(file_display_name(path)) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(name_, "open", errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) fail(name_, "open", errno);
  if (S_ISDIR(info.st_mode)) fail(name_, "open", EISDIR);
  // A size of 0 goes to the reading path: mmap refuses an empty length, and files under /proc may
  // report 0 yet hold data.
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (mapped != MAP_FAILED) {
      ::madvise(mapped, size, MADV_SEQUENTIAL);
      mapping_ = mapped;
      bytes_ = std::string_view(static_cast<const char*>(mapped), size);
      // The mapping stays valid after the descriptor is closed.
      return;
    }
  }
  // Not mappable: read until the end, which a device such as /dev/zero never reaches.
  StreamInputLimits limits;
  limits.max_bytes = max_stream_bytes;
  read_bytes_ = read_stream_input(fd.get(), name_, limits);
  bytes_ = read_bytes_;
}

FileBytes::~FileBytes() {
  // The length comes from bytes_, which must therefore keep spanning the whole mapping.
  if (mapping_ != nullptr) ::munmap(mapping_, bytes_.size());
}

}  // namespace trelmor
