// Runs the registered QtTest classes: `PROGRAM [CLASS] [QtTest options]` runs every class, or
// the one named. The exit status counts the failed classes; 2 when the name matches none.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <vector>

#include "common/io/xls_reader_mode.h"
#include "tests/support/qtest_registry.h"

namespace trelmor::test_support {

std::vector<QTestClass>& qtest_classes() {
  static std::vector<QTestClass> classes;
  return classes;
}

}  // namespace trelmor::test_support

int main(int argc, char** argv) {
  // Loading an XLS file starts this program again as the workbook reader.
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  QApplication application(argc, argv);
  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  std::vector<char*> args{argv[0]};
  for (int i = only ? 2 : 1; i < argc; ++i) args.push_back(argv[i]);
  int failed = 0;
  bool ran = false;
  for (const auto& test_class : trelmor::test_support::qtest_classes()) {
    if (only && std::strcmp(only, test_class.name) != 0) continue;
    ran = true;
    const std::unique_ptr<QObject> tests = test_class.make();
    if (QTest::qExec(tests.get(), static_cast<int>(args.size()), args.data()) != 0) ++failed;
  }
  return ran ? failed : 2;
}
