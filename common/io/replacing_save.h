#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace trelmor {

class StreamTarget;

// A save that failed; the message names the file and the system's reason.
class SaveError : public std::runtime_error {
 public:
  SaveError(int error_number, const std::string& message)
      : std::runtime_error(message), error_number_(error_number) {}
  // The errno value behind the failure.
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

// Saves a new file over a target without ever leaving a half-written target behind: the
// content goes to a hidden temporary file in the target's folder, and commit() renames it
// over the target in one step. Until commit() the old target is untouched; a save that is
// abandoned (destroyed without commit) removes its temporary file. Failures throw SaveError.
// A character device or a pipe is never replaced (stream_target.h): it is opened at once, so
// that a pipe without a reader is reported before any work, the content goes to an unnamed
// file in memory, and commit() streams it into the target.
// In a shared folder (shared_folders.h) another user's entry under the target's name, or a
// link of another user on the way to it, is refused.
class ReplacingSave {
 public:
  // Creates the temporary file. An existing target that may not be written is refused here,
  // before any work: replacing it by rename would otherwise bypass its protection. The new
  // file gets the permissions of the file it replaces. Symbolic links are followed and stay:
  // the file at the end of the chain is replaced, or created when the chain ends nowhere.
  // Temporary files of earlier saves into the folder that were left behind (the program
  // killed mid-save) are removed once they are a day old; only this class's own names are
  // taken for such files. A directory, a socket or a block device is refused.
  explicit ReplacingSave(std::filesystem::path target);
  ~ReplacingSave();
  ReplacingSave(const ReplacingSave&) = delete;
  ReplacingSave& operator=(const ReplacingSave&) = delete;

  // Where the content is to be written: a file that may be written, read and sought.
  const std::filesystem::path& temp_path() const { return temp_; }
  // The file that commit() replaces: the given path with its links followed (a device or a
  // pipe: the given path).
  const std::filesystem::path& target() const { return target_; }
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
  int memory_fd_ = -1;                    // the content for a device or a pipe
  std::unique_ptr<StreamTarget> stream_;  // the device or the pipe, open
};

// The file a save to `path` writes: `path` with every symbolic link on the way followed, the
// last one too, even when it points to a file that does not exist yet. Throws SaveError
// (naming `path`) for a link loop.
std::filesystem::path resolve_save_target(const std::filesystem::path& path);

}  // namespace trelmor
