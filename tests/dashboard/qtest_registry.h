#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace trelmor::dashboard_tests {

// The QtTest classes of this program; main runs each in turn.
using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& test_classes();

struct RegisterTest {
  explicit RegisterTest(TestFactory factory) { test_classes().push_back(std::move(factory)); }
};

}  // namespace trelmor::dashboard_tests

#define TRELMOR_QTEST(Class)                                              \
  static const ::trelmor::dashboard_tests::RegisterTest register_##Class{ \
      [] { return std::unique_ptr<QObject>(new Class); }};
