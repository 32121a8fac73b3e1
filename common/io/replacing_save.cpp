#include "common/io/replacing_save.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/io/shared_folders.h"
#include "common/io/stream_target.h"

namespace trelmor {

namespace {

// ".NAME.trelmor-save-XXXXXX": the program's name in it, so that the clean-up of leftovers
// never takes another program's temporary file for one of ours.
constexpr std::string_view kTempMarker = ".trelmor-save-";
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

// ".NAME.trelmor-save-XXXXXX", NAME perhaps cut: the temporary files this class makes.
bool is_temp_file_name(std::string_view name) {
  const size_t least = 2 + kTempMarker.size() + kTempSuffixLength;  // a dot and one byte of NAME
  if (name.size() < least || name[0] != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kTempSuffixLength);
  if (name.substr(name.size() - kTempSuffixLength - kTempMarker.size(), kTempMarker.size()) !=
      kTempMarker)
    return false;
  for (const char ch : suffix)
    if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
  return true;
}

// The longest file name the folder takes (255 bytes on the usual file systems).
size_t longest_name(const std::filesystem::path& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
}

// The temporary file's name pattern for the file `name`. A long name is cut (at a UTF-8
// character's start) so that the temporary name fits where the name itself fits.
std::string temp_name_pattern(const std::filesystem::path& folder, const std::string& name) {
  const size_t added = 1 + kTempMarker.size() + kTempSuffixLength;
  const size_t room = longest_name(folder) > added ? longest_name(folder) - added : 1;
  size_t keep = std::min(name.size(), room);
  while (keep > 1 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
    --keep;
  return "." + name.substr(0, keep) + std::string(kTempMarker) + "XXXXXX";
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
  if (save_target_kind(target_) == SaveTargetKind::Stream) {
    // A device or a pipe: the content is put together in memory, where a writer may seek
    // back, and streamed into the target by commit().
    stream_ = std::make_unique<StreamTarget>(target_);
    memory_fd_ = ::memfd_create("trelmor-save", MFD_CLOEXEC);
    if (memory_fd_ < 0) fail(target_, errno);
    temp_ = "/proc/self/fd/" + std::to_string(memory_fd_);
    return;
  }
  checked_save_entry(target_);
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
  std::string pattern = (folder / temp_name_pattern(folder, target_.filename().string())).string();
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
  if (memory_fd_ >= 0) {
    ::close(memory_fd_);
    return;
  }
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temp_, ignored);
}

void ReplacingSave::commit() {
  if (memory_fd_ >= 0) {
    stream_->copy_from(memory_fd_);
    stream_->close();
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    fail(target_, errno);
  }
  committed_ = true;
}

}  // namespace trelmor
