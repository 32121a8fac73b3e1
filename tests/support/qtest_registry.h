#pragma once

// The QtTest classes of one test program, each registered from its own file; qtest_main.cpp
// runs them.

#include <QObject>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace trelmor::test_support {

using QTestFactory = std::function<std::unique_ptr<QObject>()>;

struct QTestClass {
  const char* name;  // as `PROGRAM NAME` and ctest ask for it
  QTestFactory make;
};

// In registration order.
std::vector<QTestClass>& qtest_classes();

inline bool register_qtest_class(const char* name, QTestFactory make) {
  qtest_classes().push_back({name, std::move(make)});
  return true;
}

}  // namespace trelmor::test_support

#define TRELMOR_QTEST(Class)                              \
  [[maybe_unused]] static const bool Class##_registered = \
      ::trelmor::test_support::register_qtest_class(      \
          #Class, [] { return std::unique_ptr<QObject>(new Class); })
