#include "common/io/file_identity.h"

#include <sys/stat.h>

#include "common/io/replacing_save.h"

namespace trelmor {

std::optional<FileIdentity> file_identity(const std::filesystem::path& path) {
  struct stat info {};
  // The kernel's lookup first: it also follows /proc/self/fd links to pipes and terminals,
  // whose link texts ("pipe:[…]") name no file.
  if (::stat(path.c_str(), &info) == 0)
    return FileIdentity{info.st_dev, info.st_ino, "", S_ISCHR(info.st_mode)};
  std::filesystem::path resolved;
  try {
    resolved = resolve_save_target(path);
  } catch (const SaveError&) {
    return std::nullopt;
  }
  if (::stat(resolved.c_str(), &info) == 0)
    return FileIdentity{info.st_dev, info.st_ino, "", S_ISCHR(info.st_mode)};
  const std::filesystem::path name = resolved.filename();
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::filesystem::path folder = resolved.has_parent_path() ? resolved.parent_path() : ".";
  if (::stat(folder.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, name.string()};
}

}  // namespace trelmor
