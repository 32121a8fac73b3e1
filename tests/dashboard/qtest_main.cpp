// Runs every registered QtTest class; the exit status counts the failed ones.
#include <QApplication>
#include <QTest>

#include "tests/dashboard/qtest_registry.h"

namespace trelmor::dashboard_tests {
std::vector<TestFactory>& test_classes() {
  static std::vector<TestFactory> classes;
  return classes;
}
}  // namespace trelmor::dashboard_tests

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int failed = 0;
  for (const auto& make : trelmor::dashboard_tests::test_classes()) {
    const std::unique_ptr<QObject> test = make();
    if (QTest::qExec(test.get(), argc, argv) != 0) ++failed;
  }
  return failed;
}
