#pragma once

#include <stdexcept>
#include <string>

namespace trelmor {

// The one failure type of every table reader. The message is complete and meant for the
// user: it names the file (when known), the place (line or cell) and the reason.
class ReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace trelmor
