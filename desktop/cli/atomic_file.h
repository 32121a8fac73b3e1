#pragma once

#include <filesystem>
#include <string_view>

namespace trelmor::cli {

// Writes the bytes to a temporary file in the target's folder, then renames it over the
// target, so readers see either the old file or the whole new one; a character device or a
// pipe is written in place instead. The rules of every save (save_bytes). Throws
// std::runtime_error naming the path when a step fails; the temporary file is removed.
void write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace trelmor::cli
