#pragma once

#include <filesystem>

namespace trelmor {

// A shared folder is one that every user may write into and whose sticky bit keeps each
// entry to its owner (/tmp, /var/tmp, /dev/shm). Another user may have put the save's name
// there first: a pipe that would receive the saved content, or a link that would send it
// wherever the saving user may write. A save there uses only the saving user's own entries.

// The entry that a save to `path` ends at: `path` with its links followed, as
// resolve_save_target follows them.
struct SaveEntry {
  std::filesystem::path path;
  bool in_shared_folder = false;  // the entry's own folder is a shared one
};

// Throws SaveError naming `path` when the entry at the end, or a link on the way to it, lies
// in a shared folder and belongs to another user. Nothing there yet is no refusal: the save
// then makes its own entry.
SaveEntry checked_save_entry(const std::filesystem::path& path);

// Throws SaveError naming `path` when the file open at `fd`, the entry `entry` of a shared
// folder, belongs to another user: what was checked by name may have changed since.
void check_opened_entry(const std::filesystem::path& path, const SaveEntry& entry, int fd);

}  // namespace trelmor
