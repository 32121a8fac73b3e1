#include "common/io/replacing_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

namespace trelmor {

namespace {

constexpr const char* kTempMarker = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX
constexpr time_t kStaleTempSeconds = 24 * 60 * 60;
// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinksFollowed = 40;

[[noreturn]] void fail(const std::filesystem::path& path, int error) {
  throw SaveError(error, path.string() + ": " + std::strerror(error));
}

// The permissions a newly created file gets (0666 less the umask); mkstemp's 0600 would
// otherwise narrow them.
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// ".NAME.tmp-XXXXXX": the temporary files this class makes.
bool is_temp_file_name(const std::string& name) {
  const size_t marker = name.rfind(kTempMarker);
  if (name.size() < 2 || name[0] != '.' || marker == std::string::npos || marker < 2) return false;
  const size_t suffix = marker + std::strlen(kTempMarker);
  if (name.size() - suffix != kTempSuffixLength) return false;
  for (size_t i = suffix; i < name.size(); ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Temporary files of saves that never finished (killed before commit or clean-up); a day
// is far longer than any save takes, so one still being written is left alone.
void remove_stale_temp_files(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  const time_t now = std::time(nullptr);
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return;
    const std::filesystem::path& path = it->path();
    if (!is_temp_file_name(path.filename().string())) continue;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (info.st_uid != ::geteuid() || now - info.st_mtime < kStaleTempSeconds) continue;
    ::unlink(path.c_str());
  }
}

}  // namespace

std::filesystem::path resolve_save_target(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int followed = 0;; ++followed) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      if (errno == ENOENT) return current;  // created by the save
      if (errno == ELOOP) fail(path, ELOOP);
      return current;  // the save itself reports what is wrong with the place
    }
    if (!S_ISLNK(info.st_mode)) return current;
    if (followed == kMaxLinksFollowed) fail(path, ELOOP);
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(current, error);
    if (error) fail(path, error.value());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
}

ReplacingSave::ReplacingSave(std::filesystem::path target) : target_(std::move(target)) {
  if (target_.empty() || !target_.has_filename()) fail(target_, EISDIR);
  // Saving through a symbolic link replaces (or creates) the file it points to, not the link.
  target_ = resolve_save_target(target_);
  if (!target_.has_filename()) fail(target_, EISDIR);

  mode_t mode = new_file_mode();
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) fail(target_, EISDIR);
    if (::access(target_.c_str(), W_OK) != 0) fail(target_, errno);
    // The new file keeps the permissions of the one it replaces (a private report stays private).
    mode = existing.st_mode & 07777;
  }

  const std::filesystem::path folder = target_.has_parent_path() ? target_.parent_path() : ".";
  remove_stale_temp_files(folder);
  std::string pattern =
      (folder / ("." + target_.filename().string() + kTempMarker + "XXXXXX")).string();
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

}  // namespace trelmor
