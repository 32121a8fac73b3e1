#pragma once

#include <string>

namespace trelmor::web {

// Asks the desktop to open the address in the default browser (xdg-open), without waiting
// for it and without a shell; its output is discarded and a failure is ignored.
void open_in_default_browser(const std::string& url);

}  // namespace trelmor::web
