#pragma once

#include <functional>
#include <string>

#include "common/io/read_error.h"

namespace trelmor::test_support {

// The message of the ReadError that `read` ends in, or "(read without error)".
inline std::string failure_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const ReadError& e) {
    return e.what();
  }
  return "(read without error)";
}

}  // namespace trelmor::test_support
