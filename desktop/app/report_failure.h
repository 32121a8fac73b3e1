#pragma once

#include <exception>
#include <iostream>

namespace trelmor::desktop {

// A failure that no box reports ends its operation; it goes to the standard error stream and
// the window stays usable.
template <typename Operation>
void report_failure_and_go_on(const char* name, Operation operation) {
  try {
    operation();
  } catch (const std::exception& e) {
    std::cerr << "Exception in " << name << ": " << e.what() << std::endl;
  }
}

}  // namespace trelmor::desktop
