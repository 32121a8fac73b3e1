// The main of the test programs that read tables: reading an XLS workbook starts the test
// program itself again as the workbook reader, which must not run the tests.
#include <gtest/gtest.h>

#include "common/io/xls_reader_mode.h"

int main(int argc, char** argv) {
  trelmor::run_xls_reader_if_started_as_one(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
