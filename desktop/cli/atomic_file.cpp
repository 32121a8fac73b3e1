/*
 * Passes the bytes to save_bytes and rethrows its SaveError as a std::runtime_error with "cannot
 * write " in front of the message.
 */
#include "desktop/cli/atomic_file.h"

#include <stdexcept>
#include <string>

#include "common/io/replacing_save.h"
#include "common/io/save_bytes.h"

namespace trelmor::cli {

void write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  try {
    save_bytes(path, bytes);
  } catch (const SaveError& e) {
    throw std::runtime_error(std::string("cannot write ") + e.what());
  }
}

}  // namespace trelmor::cli
