#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace trelmor {

// What a path names, independent of its spelling: an existing file by its device and inode,
// a file yet to be made by its folder's device and inode and its own name. Symbolic links
// are followed as a save follows them (resolve_save_target).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string new_name;  // empty for an existing file
  // A device such as /dev/null: written in place, so two writes to it overwrite nothing.
  bool character_device = false;
  bool operator==(const FileIdentity&) const = default;
};

// nullopt when the path cannot name a file (no such folder, a link loop): nothing can be
// written there, and the save itself says why.
std::optional<FileIdentity> file_identity(const std::filesystem::path& path);

}  // namespace trelmor
