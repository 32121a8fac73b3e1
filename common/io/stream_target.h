#pragma once

#include <filesystem>
#include <string_view>

#include "common/io/replacing_save.h"

namespace trelmor {

// How a save reaches its target. A regular file, or a name that holds nothing yet, is
// replaced whole (ReplacingSave). A character device (/dev/null, a terminal) or a pipe is
// never replaced: it is written in place, streaming, since replacing it would put a plain
// file where the device or the pipe was and its reader would get nothing.
enum class SaveTargetKind { ReplacedFile, Stream };

// The kind of `path`, its links followed. Throws SaveError naming the path for a target that
// can be neither replaced nor written in place: a directory, a socket, a block device.
SaveTargetKind save_target_kind(const std::filesystem::path& path);

// The character device or pipe at `path`, open for writing. A pipe that no program reads
// from is refused (after a second's grace) instead of waited for. In a shared folder
// (shared_folders.h) another user's pipe, device or link is refused, and the entry's last
// component is opened without following a link. Writing to a pipe whose reader has gone
// fails with EPIPE rather than ending the program. Failures throw SaveError naming the path.
class StreamTarget {
 public:
  explicit StreamTarget(const std::filesystem::path& path);
  ~StreamTarget();
  StreamTarget(const StreamTarget&) = delete;
  StreamTarget& operator=(const StreamTarget&) = delete;

  void write(std::string_view bytes);
  // Writes what the file open at `fd` holds from its start.
  void copy_from(int fd);
  void close();

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

// Writes `bytes` into the character device or pipe at `path`. Throws SaveError.
void write_stream_target(const std::filesystem::path& path, std::string_view bytes);

}  // namespace trelmor
