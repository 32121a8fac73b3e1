// Runs the window tests; `desktop_tests NAME [QtTest options]` runs one test class.
#include <QApplication>
#include <QTest>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "common/io/xls_reader_mode.h"
#include "tests/desktop/test_classes.h"

int main(int argc, char** argv) {
  // Loading an XLS file starts this program again as the workbook reader.
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  QApplication application(argc, argv);
  const auto& classes = trelmor::desktop::test_classes();
  int failures = 0;
  bool ran = false;
  for (const auto& [name, make] : classes) {
    if (argc > 1 && std::strcmp(argv[1], name) != 0) continue;
    ran = true;
    std::unique_ptr<QObject> tests = make();
    std::vector<char*> args{argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    failures += QTest::qExec(tests.get(), static_cast<int>(args.size()), args.data());
  }
  return ran ? failures : 2;
}

namespace trelmor::desktop {

std::vector<std::pair<const char*, TestClassMaker>>& test_classes() {
  static std::vector<std::pair<const char*, TestClassMaker>> classes;
  return classes;
}

}  // namespace trelmor::desktop
