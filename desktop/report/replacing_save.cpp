#include "desktop/report/replacing_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/report/report_error.h"

namespace trelmor::report {

namespace {

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  const ReportFailure kind =
      is_refusal_errno(error) ? ReportFailure::Refused : ReportFailure::Other;
  throw ReportError(kind, path.string() + ": " + std::strerror(error));
}

// The permissions a newly created file gets (0666 less the umask); mkstemp's 0600 would
// otherwise narrow them.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

ReplacingSave::ReplacingSave(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty() || !target_.has_filename()) fail(target_, EISDIR);
  // Saving through a symbolic link replaces the file it points to, not the link.
  std::error_code link_error;
  if (std::filesystem::symlink_status(target_, link_error).type() ==
      std::filesystem::file_type::symlink) {
    target_ = std::filesystem::weakly_canonical(target_, link_error);
    if (link_error) fail(target_, link_error.value());
  }

  mode_t mode = new_file_mode();
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) fail(target_, EISDIR);
    if (::access(target_.c_str(), W_OK) != 0) fail(target_, errno);
    // The new file keeps the permissions of the one it replaces (a private report stays private).
    mode = existing.st_mode & 07777;
  }

  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  std::string pattern = (folder / ("." + target_.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail(target_, errno);
  temp_ = name.data();
  const int mode_error = ::fchmod(fd, mode) == 0 ? 0 : errno;
  ::close(fd);
  if (mode_error != 0) {
    std::error_code ignored;
    std::filesystem::remove(temp_, ignored);
    fail(target_, mode_error);
  }
}

ReplacingSave::~ReplacingSave() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

void ReplacingSave::commit() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(target_, errno);
  committed_ = true;
}

}  // namespace trelmor::report
