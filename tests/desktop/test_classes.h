#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace trelmor::desktop {

using TestClassMaker = std::function<std::unique_ptr<QObject>()>;

// Every test class of the window tests, under the name ctest passes, in registration order.
std::vector<std::pair<const char*, TestClassMaker>>& test_classes();

inline bool register_test_class(const char* name, TestClassMaker make) {
  test_classes().emplace_back(name, std::move(make));
  return true;
}

}  // namespace trelmor::desktop

// Registers a QObject test class from its own file.
#define TRELMOR_TEST_CLASS(Class)                                                                \
  [[maybe_unused]] static const bool Class##_registered = trelmor::desktop::register_test_class( \
      #Class, [] { return std::unique_ptr<QObject>(new Class); })
