#pragma once

#include <filesystem>
#include <string_view>

namespace trelmor {

// Saves `bytes` as the whole content of `path` by the rules of every save of the programs: a
// file is replaced whole (ReplacingSave), a character device or a pipe is written in place
// (StreamTarget), and another user's entry in a shared folder is refused (shared_folders.h).
// Throws SaveError naming the path; a failed save leaves the old file as it was.
void save_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace trelmor
