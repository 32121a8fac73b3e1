#pragma once

#include <QApplication>

namespace trelmor::desktop {

// A wait cursor over the whole program while a load, check, run or export holds the window.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace trelmor::desktop
