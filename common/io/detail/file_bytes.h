#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/io/detail/stream_input.h"

namespace trelmor {

// The bytes of a file for a reader: a regular file is mapped into memory read-only, anything
// else (a pipe, a device, an empty file) is read whole, up to `max_stream_bytes`. Throws
// ReadError "NAME: cannot open the file: REASON" (or "cannot read") with NAME the last path
// component and REASON the system's or the limit's.
class FileBytes {
 public:
  explicit FileBytes(const std::filesystem::path& path,
                     uint64_t max_stream_bytes = StreamInputLimits::default_max_stream_bytes());
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  std::string_view bytes() const { return bytes_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string_view bytes_;
  void* mapping_ = nullptr;
  std::string read_bytes_;  // when not mapped
};

// The last component of a path, as named in error messages.
std::string file_display_name(const std::filesystem::path& path);

}  // namespace trelmor
