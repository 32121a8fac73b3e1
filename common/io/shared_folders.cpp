/*
 * Follows a save's path link by link and throws SaveError as soon as an entry in a shared folder
 * turns out to belong to another user. checked_save_entry works on names, before anything is
 * opened, and returns the entry it stopped at together with whether that entry's folder is shared.
 * check_opened_entry takes that result and asks the same ownership question of the open
 * descriptor, so it has to run after the first check.
 */
#include "common/io/shared_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "common/io/replacing_save.h"

namespace trelmor {

namespace {

// As the kernel's own limit on links followed in one lookup; a longer chain is reported by
// the save itself as a loop.
constexpr int kMaxLinksFollowed = 40;

std::filesystem::path folder_of(const std::filesystem::path& entry) {
  return entry.has_parent_path() ? entry.parent_path() : std::filesystem::path(".");
}

// Both bits are needed: mode 1777 counts as shared, while 0777 (no sticky bit) and 1770 (not
// writable by others) do not. A folder that cannot be examined counts as not shared.
bool is_shared_folder(const std::filesystem::path& folder) {
  struct stat info {};
  return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
}

const char* entry_kind(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISREG(mode)) return "a file";
  return "an entry";
}

[[noreturn]] void refuse_strangers_entry(const std::filesystem::path& path,
                                         const std::filesystem::path& entry, mode_t mode) {
  std::string message = path.string() + ": ";
  if (entry != path) message += "leads to " + entry.string() + ", ";
  message += std::string(entry_kind(mode)) + " of another user in " + folder_of(entry).string() +
             ", a folder that every user may write into; nothing was written. Choose another "
             "name or folder";
  throw SaveError(EEXIST, message);
}

}  // namespace

SaveEntry checked_save_entry(const std::filesystem::path& path) {
  SaveEntry entry{path, false};
  for (int followed = 0;; ++followed) {
    // Judged anew at each hop, since a link may lead from a private folder into a shared one or
    // back; the value returned belongs to the last entry.
    entry.in_shared_folder = is_shared_folder(folder_of(entry.path));
    struct stat info {};
    // lstat, not stat: a link's own owner matters here, not that of the file it points to.
    if (::lstat(entry.path.c_str(), &info) != 0) return entry;  // made by the save, or reported
    if (entry.in_shared_folder && info.st_uid != ::geteuid())
      refuse_strangers_entry(path, entry.path, info.st_mode);
    if (!S_ISLNK(info.st_mode) || followed == kMaxLinksFollowed) return entry;
    std::error_code error;
    const std::filesystem::path next = std::filesystem::read_symlink(entry.path, error);
    if (error) return entry;
    // A relative link counts from the folder holding it: /tmp/a pointing to b/c continues at
    // /tmp/b/c.
    entry.path = next.is_absolute() ? next : folder_of(entry.path) / next;
  }
}

void check_opened_entry(const std::filesystem::path& path, const SaveEntry& entry, int fd) {
  if (!entry.in_shared_folder) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw SaveError(errno, path.string() + ": " + std::strerror(errno));
  // fstat describes the file actually open, so renaming or replacing the name afterwards cannot
  // change this answer.
  if (info.st_uid != ::geteuid()) refuse_strangers_entry(path, entry.path, info.st_mode);
}

}  // namespace trelmor
