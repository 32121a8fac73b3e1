#pragma once

#include <filesystem>

namespace trelmor::report {

// Saves a new file over a target without ever leaving a half-written target behind: the
// content goes to a temporary file in the target's folder, and commit() renames it over the
// target in one step. Until commit() the old target is untouched; a save that is abandoned
// (destroyed without commit) removes its temporary file. Failures throw ReportError, as a
// refusal when the system denied access.
class ReplacingSave {
 public:
  // Creates the temporary file. An existing target that may not be written is refused here,
  // before any work: replacing it by rename would otherwise bypass its protection. The new
  // file gets the permissions of the file it replaces; a symbolic link is followed, so the
  // file it points to is replaced and the link stays.
  explicit ReplacingSave(std::filesystem::path target);
  ~ReplacingSave();
  ReplacingSave(const ReplacingSave&) = delete;
  ReplacingSave& operator=(const ReplacingSave&) = delete;

  const std::filesystem::path& temp_path() const { return temp_; }
  const std::filesystem::path& target() const { return target_; }
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  bool committed_ = false;
};

}  // namespace trelmor::report
